// The whole show through FixedGL, every frame of a straight 60 fps run: the layer's prepared list holds every
// shader variant the show meets, so none is compiled once the show has started (a compile stalls a frame).
#include "contract/DemoFacts.h"
#include "engine/Device.h"
#include "fixedgl/FixedGL.h"
#include "fixedgl/FixedGLSource.h"
#include "parts/Registration.h"
#include "platform/DynamicLibrary.h"
#include "platform/OpenGL.h"
#include "platform/OpenGLTable.h"
#include "platform/Window.h"
#include "runtime/FastForward.h"
#include "runtime/FramePass.h"
#include "runtime/Show.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(FixedGLShow, EveryVariantTheShowMeetsIsCompiledBeforeItsFirstFrame) {
    ASSERT_FALSE(RunDir().empty());
    std::filesystem::current_path(RunDir()); // the show's files, as the demo finds them
    UseGLSource(FixedGLSource());
    SetPreferredLibraryFolder(RunDir() + "/fixedgl/"); // the plug-ins built to draw through the layer
    Application::UseOffscreenVideo();
    TPlatformWindow window("fixedgl show", kScreenWidth, kScreenHeight);
    TShow show;
    StartShow(show, window, RegisterDemoParts);
    const double compiledAtStart = FixedGLGetCounters().VariantCompiles;
    EXPECT_GT(compiledAtStart, 1) << "the show's list is prepared at start-up";

    // Every frame the show draws, its pixels cut down to one: the variants do not depend on the viewport.
    TFramePass& pass = *show.Pass;
    double previous = 0;
    for (int64_t n = 0;; ++n) {
        const double time = FastForwardStepTime(n);
        if (IsPastTheEnd(time)) break;
        pass.Run(time, static_cast<float>(time - previous));
        previous = time;
        if (n == 0) {
            glViewport(0, 0, 1, 1);
            glScissor(0, 0, 1, 1);
            glEnable(GL_SCISSOR_TEST);
        }
        if (n % 60 == 59) glFinish();
    }
    glFinish();
    EXPECT_EQ(FixedGLGetCounters().VariantCompiles, compiledAtStart)
        << "the show met variants that are not prepared; fixedgl/FixedGLShowVariants.cpp's list should be:\n"
        << FixedGLVariantKeys();
    show.Device->Deactivate();
}

} // namespace
