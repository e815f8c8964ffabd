// F12's screenshot file on POSIX: written as every output file is (whole, under a hidden name first), so a
// FIFO under its name is refused at once instead of holding the show, and a link is replaced, not written
// through.
#include "engine/Device.h"
#include "platform/DemoError.h"
#include "platform/MessageBox.h"
#include "platform/Window.h"
#include "tests/support/FifoFile.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

TEST(ScreenshotFile, NeverGoesOntoAFifoOrThroughALink) {
    SetMessageReporter(StderrMessageReporter());
    TPlatformWindow window("vellum screenshot test", 800, 600);
    TsgOpengl device;
    device.Initialize(window, {fkStencilBits, fkColorBits, fkAccelerated, fkDepth, fkDoubleBuffer});
    ASSERT_TRUE(device.HasContext());
    TScratchFolder scratch("vellum-screenshot");
    ASSERT_FALSE(scratch.Path.empty());
    const std::string dir = scratch.Path;

    TFifoFile fifo(dir + "/bmp1.bmp");
    ASSERT_TRUE(fifo.IsMade());
    std::string said;
    EXPECT_TRUE(fifo.ReturnsWithoutWaiting([&] {
        try {
            device.SaveScreenshot(fifo.GetPath());
        } catch (const EDemoError& error) {
            said = error.what();
        }
    }));
    EXPECT_EQ(said, "Cannot create file " + fifo.GetPath() + ": a FIFO, not a regular file");

    std::ofstream(dir + "/other.txt") << "keep";
    std::filesystem::create_symlink("other.txt", dir + "/link.bmp");
    device.SaveScreenshot(dir + "/link.bmp");
    EXPECT_FALSE(std::filesystem::is_symlink(dir + "/link.bmp"));
    EXPECT_EQ(std::filesystem::file_size(dir + "/link.bmp"), 54u + 800u * 600u * 4u);
    std::ifstream kept(dir + "/other.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), std::istreambuf_iterator<char>()), "keep");
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        EXPECT_NE(entry.path().filename().string()[0], '.') << "no temporary file left";
    device.Deactivate();
}
