// The outside library "vellum" on a real offscreen context: both paints clear only on the first-frame flag,
// leave the context's state and matrices as they found them, and react to a burst signal.
#include "platform/DynamicLibrary.h"
#include "plugins/PluginAbi.h"
#include "tests/support/GLTestContext.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <utility>
#include <vector>

namespace {

// Loads the plug-in by name, resolves its four entry points and runs Init before each test body.
// The GL context is a member, so it is constructed before SetUp runs and is there before the first
// entry point is called.
class VellumGLTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::filesystem::path previous = std::filesystem::current_path();
        std::filesystem::current_path(VELLUM_PLUGIN_RUN_DIR);
        void* library = LoadDynamicLibrary("vellum");
        // The directory is put back before the check below, so a failed load can't leave later
        // tests in the plug-in's folder.
        std::filesystem::current_path(previous);
        ASSERT_NE(library, nullptr) << DynamicLibraryLastError();
        Init = reinterpret_cast<plugin_init_fn>(GetLibrarySymbol(library, PLUGIN_INIT_NAME));
        Signal = reinterpret_cast<plugin_signal_fn>(GetLibrarySymbol(library, PLUGIN_SIGNAL_NAME));
        Paints[0] = reinterpret_cast<plugin_paint_fn>(GetLibrarySymbol(library, PLUGIN_PAINT_NAME));
        Paints[1] = reinterpret_cast<plugin_paint_fn>(GetLibrarySymbol(library, PLUGIN_PAINT_RIPPING_NAME));
        // A fatal failure in SetUp keeps the test body from running, so the tests call these
        // pointers without checking them.
        ASSERT_TRUE(Init && Signal && Paints[0] && Paints[1]);
        Init();
    }

    // Reads the whole 800 x 600 picture, 4 bytes a pixel. A row is 3200 bytes, a multiple of 4, so
    // GL's default pack alignment adds no padding and the buffer fits exactly.
    static std::vector<uint8_t> Frame() {
        std::vector<uint8_t> pixels(800 * 600 * 4);
        glReadPixels(0, 0, 800, 600, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    TGLTestContext Gl;
    plugin_init_fn Init = nullptr;
    plugin_signal_fn Signal = nullptr;
    // Index 0 is the plain paint, 1 the ripping one; the tests loop over both.
    plugin_paint_fn Paints[2] = {};
};

TEST_F(VellumGLTest, ClearsOnlyOnTheFirstFrameFlag) {
    struct Case {
        int paint;
        int32_t first;
        bool clears;
    } cases[] = {{0, -1, true}, {0, 0, false}, {1, -1, true}, {1, 0, false}};
    for (const Case& c : cases) {
        // Marks the buffers with values a clearing paint must replace: 0.2 and 0.6 read back as 51
        // and 153 (times 255), and depth 0.5 differs from the 1.0 expected after a clear. The
        // paint has to set its own clear values, since these are still current when it runs.
        glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
        glClearDepth(0.5);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        Paints[c.paint](c.first, 2.0f, 500.0);
        float depth = 0.0f;
        // GL counts rows from the bottom, so y = 598 is the second row from the top.
        glReadPixels(2, 598, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
        EXPECT_NEAR(depth, c.clears ? 1.0f : 0.5f, 1e-3f) << "paint " << c.paint << " first " << c.first;
        uint8_t colour[4] = {};
        glReadPixels(2, 598, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, colour); // top corner, outside both effects
        EXPECT_EQ(colour[0] == 51 && colour[2] == 153, !c.clears)
            << "paint " << c.paint << " first " << c.first;
    }
}

TEST_F(VellumGLTest, PaintsLeaveStateAndMatricesAsFound) {
    // Both matrices are column-major and far from identity, so a paint that ended by loading
    // identity would be caught. Their small whole numbers are exact in a float, which allows the
    // exact comparison below.
    const GLfloat projection[16] = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, -1, -1, 0, 0, -4, 0};
    const GLfloat modelview[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};
    for (int paint = 0; paint < 2; ++paint) {
        SCOPED_TRACE(paint);
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixf(projection);
        glMatrixMode(GL_MODELVIEW);
        glLoadMatrixf(modelview);
        // Depth test and culling are off by default in GL; with them on, a paint that resets to
        // the defaults instead of restoring fails.
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        glDisable(GL_TEXTURE_2D);
        glLineWidth(1.0f);
        Signal(40.0f);
        Signal(260.0f);
        for (int frame = 0; frame < 3; ++frame)
            Paints[paint](frame == 0 ? -1 : 0, 2.0f, 700.0 + 2.0 * frame);

        // An error flag stays set until it is read, so one call covers all three frames.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        GLint value = -1;
        glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &value);
        EXPECT_EQ(value, 0);
        glGetIntegerv(GL_MATRIX_MODE, &value);
        EXPECT_EQ(value, GL_MODELVIEW);
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
        EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
        GLfloat width = 0.0f, actual[16];
        glGetFloatv(GL_LINE_WIDTH, &width);
        EXPECT_EQ(width, 1.0f);
        glGetFloatv(GL_PROJECTION_MATRIX, actual);
        for (int k = 0; k < 16; ++k)
            EXPECT_EQ(actual[k], projection[k]) << "projection " << k;
        glGetFloatv(GL_MODELVIEW_MATRIX, actual);
        for (int k = 0; k < 16; ++k)
            EXPECT_EQ(actual[k], modelview[k]) << "model-view " << k;
    }
}

// A burst changes the picture at once, in both effects, since they share one state.
TEST_F(VellumGLTest, BurstShowsInBothEffects) {
    for (int paint = 0; paint < 2; ++paint) {
        Paints[paint](-1, 2.0f, 900.0);
        const std::vector<uint8_t> before = Frame();
        // Painting the same time twice must give the same picture, or the difference after the
        // signal would prove nothing.
        Paints[paint](-1, 2.0f, 900.0);
        EXPECT_EQ(Frame(), before) << "paint " << paint << " is not steady at one time";
        Signal(80.0f);
        Paints[paint](-1, 2.0f, 900.0);
        EXPECT_NE(Frame(), before) << "paint " << paint;
    }
}

// Played through unseen (the rasteriser discarding), the paints send nothing but still move the shared
// animation on: the frame drawn after discarded paints is the frame drawn after drawn ones.
TEST_F(VellumGLTest, DiscardedPaintsSendNothingButMoveTheAnimationOn) {
    int major = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    // A context older than 3.0 doesn't know the version query and leaves major at 0, which skips
    // the test too.
    if (major < 3) GTEST_SKIP() << "no rasteriser discard in this context";
    auto playThrough = [this](bool discard) {
        // Both runs must start from the same state for their last frames to be comparable.
        Init();
        GLuint query = 0, sent = 0;
        glGenQueries(1, &query);
        if (discard) glEnable(GL_RASTERIZER_DISCARD);
        // This query counts primitives even while the rasteriser discards them, so a zero means
        // that the paints submitted none.
        glBeginQuery(GL_PRIMITIVES_GENERATED, query);
        for (double time : {400.0, 405.0, 410.0}) {
            Paints[0](-1, 5.0f, time);
            Paints[1](0, 5.0f, time);
            // The burst comes after both paints of 405, so only the paints at 410 can carry it on
            // before the compared frame.
            if (time == 405.0) Signal(60.0f);
        }
        glEndQuery(GL_PRIMITIVES_GENERATED);
        glDisable(GL_RASTERIZER_DISCARD);
        glGetQueryObjectuiv(query, GL_QUERY_RESULT, &sent);
        glDeleteQueries(1, &query);
        // Drawn with discard off and the first-frame flag set, so the clear removes earlier pixels
        // and only the animation state can make the two runs differ.
        Paints[0](-1, 5.0f, 415.0);
        return std::make_pair(sent, Frame());
    };
    const auto drawn = playThrough(false);
    const auto discarded = playThrough(true);
    EXPECT_GT(drawn.first, 0u);
    EXPECT_EQ(discarded.first, 0u);
    EXPECT_TRUE(discarded.second == drawn.second) << "the frame after the discarded paints differs";
}

} // namespace
