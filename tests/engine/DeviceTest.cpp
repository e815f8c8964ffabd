// Tests of the OpenGL device on the real windowing system: the chosen pixel format is the one the context
// gets, swaps wait for the refresh, a screenshot of a drawn frame is the expected BMP, and a missing GLU
// ends the initialisation.
#include "engine/Device.h"
#include "engine/GLError.h"
#include "platform/DemoError.h"
#include "platform/DynamicLibrary.h"
#include "platform/GLContext.h"
#include "platform/MessageBox.h"
#include "platform/OpenGL.h"
#include "platform/Window.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

namespace {

const std::vector<uint8_t> DriverKeys = {fkStencilBits, fkColorBits, fkAccelerated, fkDepth, fkDoubleBuffer};

// A hidden 800 x 600 window with an initialised device; the context is released and deleted at scope end.
struct TDeviceFixture {
    TDeviceFixture() {
        SetMessageReporter(StderrMessageReporter());
        device.Initialize(window, DriverKeys);
    }
    ~TDeviceFixture() { device.Deactivate(); }

    TPlatformWindow window{"vellum device test", 800, 600};
    TsgOpengl device;
};

GLint GetInteger(GLenum name) {
    GLint value = -1;
    glGetIntegerv(name, &value);
    return value;
}

uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

uint16_t U16(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}

void Fill(int x, int y, int width, int height, uint8_t r, uint8_t g, uint8_t b) {
    glScissor(x, y, width, height);
    glClearColor(r / 255.0f, g / 255.0f, b / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

} // namespace

TEST(DeviceTest, ContextGetsTheChosenFormatFromTheRealEnumeration) {
    TDeviceFixture fixture;
    ASSERT_TRUE(fixture.device.HasContext());
    const TsgPixelFormats& formats = fixture.device.GetPixelFormats();
    ASSERT_GT(formats.Count(), 0);
    const TsgPixelFormat& chosen = *formats.GetFormat(0);
    // Nothing later in the list beats it under the most significant keys.
    for (int i = 1; i < formats.Count(); ++i) {
        const TsgPixelFormat& other = *formats.GetFormat(i);
        if (other.DoubleBuffer == chosen.DoubleBuffer && other.HasDepth == chosen.HasDepth &&
            other.Accelerated == chosen.Accelerated && other.ColorBits == chosen.ColorBits)
            EXPECT_LE(other.StencilBits, chosen.StencilBits) << other.Index;
        else
            EXPECT_TRUE(chosen.DoubleBuffer >= other.DoubleBuffer) << other.Index;
    }

    GLboolean doubleBuffer = GL_FALSE;
    glGetBooleanv(GL_DOUBLEBUFFER, &doubleBuffer);
    EXPECT_EQ(GetInteger(GL_RED_BITS), chosen.RedBits);
    EXPECT_EQ(GetInteger(GL_GREEN_BITS), chosen.GreenBits);
    EXPECT_EQ(GetInteger(GL_BLUE_BITS), chosen.BlueBits);
    EXPECT_EQ(GetInteger(GL_ALPHA_BITS), chosen.AlphaBits);
    EXPECT_EQ(GetInteger(GL_DEPTH_BITS), chosen.DepthBits);
    EXPECT_EQ(GetInteger(GL_STENCIL_BITS), chosen.StencilBits);
    EXPECT_EQ(GetInteger(GL_ACCUM_RED_BITS) + GetInteger(GL_ACCUM_GREEN_BITS) +
                  GetInteger(GL_ACCUM_BLUE_BITS) + GetInteger(GL_ACCUM_ALPHA_BITS),
              chosen.AccumBits);
    EXPECT_EQ(doubleBuffer == GL_TRUE, chosen.DoubleBuffer);
    EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST), GL_TRUE);
    EXPECT_EQ(CheckGLError("DeviceTest"), 0);
}

TEST(DeviceTest, SwapsWaitForTheRefreshWhereSwapControlIsReported) {
    TDeviceFixture fixture;
    ASSERT_TRUE(fixture.device.HasContext());
    if (!GLCaps.SwapControl) GTEST_SKIP() << "this context reports no swap control";
    EXPECT_EQ(GetSwapInterval(), 1);
}

// A GLU that is missing, or lacks what the engine calls, ends the run with a message naming the library;
// the engine's own GLU stays whole.
TEST(DeviceTest, GluThatCannotBeLoadedWholeEndsInitialisation) {
    SetMessageReporter(StderrMessageReporter());
    // A library that is there but is no GLU (NotGlu.c, built beside this program).
    const std::string notGlu = ProgramDirectory() + LibraryFileName("notglu");
    struct Case {
        const char* library;
        std::string message;
    } cases[] = {
        {"libGLU-absent.so.1", "Cannot load libGLU-absent.so.1 (libGLU-absent.so.1: "},
        {notGlu.c_str(), notGlu + " lacks gluScaleImage, gluBuild2DMipmaps, gluPerspective;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.library);
        TPlatformWindow window{"vellum device test", 800, 600};
        TsgOpengl device;
        try {
            device.Initialize(window, DriverKeys, c.library);
            ADD_FAILURE() << "initialised without GLU";
        } catch (const EDemoError& error) {
            const std::string text = error.what();
            EXPECT_EQ(text.rfind(c.message, 0), 0u) << text;
            EXPECT_NE(text.find("the demo cannot draw without GLU"), std::string::npos) << text;
        }
        EXPECT_FALSE(device.HasContext());
    }
    EXPECT_TRUE(LoadGLBinding());
    EXPECT_EQ(GLBindingError(), "");
}

TEST(DeviceTest, ScreenshotIsABottomUpBmpOfTheFrame) {
    TDeviceFixture fixture;
    ASSERT_TRUE(fixture.device.HasContext());
    int width = 0, height = 0;
    {
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        width = viewport[2];
        height = viewport[3];
    }
    ASSERT_EQ(width, 800);
    ASSERT_EQ(height, 600);

    // Grey frame, a blue bottom row, a red top-left pixel and a green bottom-right pixel.
    glEnable(GL_SCISSOR_TEST);
    Fill(0, 0, width, height, 0x40, 0x50, 0x60);
    Fill(0, 0, width, 1, 0x00, 0x00, 0xFF);
    Fill(0, height - 1, 1, 1, 0xFF, 0x00, 0x00);
    Fill(width - 1, 0, 1, 1, 0x00, 0xFF, 0x00);
    glDisable(GL_SCISSOR_TEST);

    const std::filesystem::path file = std::filesystem::temp_directory_path() / "vellum_device_test.bmp";
    fixture.device.SaveScreenshot(file.string());
    EXPECT_EQ(CheckGLError("DeviceTest.SaveScreenshot"), 0);
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> bmp((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close(); // an open file cannot be removed on every system
    std::filesystem::remove(file);

    const size_t imageSize = static_cast<size_t>(width) * height * 4;
    ASSERT_EQ(bmp.size(), 54 + imageSize);
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    EXPECT_EQ(U32(bmp, 2), bmp.size());
    EXPECT_EQ(U32(bmp, 10), 54u);  // pixels right after the headers: no colour table
    EXPECT_EQ(U32(bmp, 14), 40u);  // information header size
    EXPECT_EQ(U32(bmp, 18), 800u); // width
    EXPECT_EQ(U32(bmp, 22), 600u); // positive height: rows bottom-up
    EXPECT_EQ(U16(bmp, 26), 1u);   // planes
    EXPECT_EQ(U16(bmp, 28), 32u);  // bits per pixel
    EXPECT_EQ(U32(bmp, 30), 0u);   // uncompressed
    EXPECT_EQ(U32(bmp, 46), 0u);   // colours used

    auto pixel = [&](int x, int storedRow) {
        const size_t at = 54 + (static_cast<size_t>(storedRow) * width + x) * 4;
        return std::vector<int>{bmp[at], bmp[at + 1], bmp[at + 2], bmp[at + 3]};
    };
    // Stored as blue, green, red, 0; the first stored row is the frame's bottom row.
    EXPECT_EQ(pixel(1, 0), (std::vector<int>{0xFF, 0x00, 0x00, 0}));
    EXPECT_EQ(pixel(width - 1, 0), (std::vector<int>{0x00, 0xFF, 0x00, 0}));
    EXPECT_EQ(pixel(0, height - 1), (std::vector<int>{0x00, 0x00, 0xFF, 0}));
    EXPECT_EQ(pixel(1, height - 1), (std::vector<int>{0x60, 0x50, 0x40, 0}));
    EXPECT_EQ(pixel(width / 2, height / 2), (std::vector<int>{0x60, 0x50, 0x40, 0}));

    fixture.device.Present();
    EXPECT_EQ(CheckGLError("DeviceTest.Present"), 0);
}
