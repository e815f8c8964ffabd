// The built capture tool shows what starts with a part's window: the tubes slide in at 76.80 s, where the
// second Vosk1 window opens on a frame of a 60 fps run together with its slide-in dot.
#include "platform/DynamicLibrary.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// `vellum_capture --time T` in a copy of the run directory (its files linked), without the named files;
// returns the picture's bytes.
std::string CaptureWithout(const std::string& time, const std::string& left_out) {
    TScratchFolder scratch("vellum-part-start");
    const std::string dir = scratch.Path;
    const std::string run = RunDir();
    std::string command = "cp -al '" + run + "'/. " + dir + "/demo && mkdir " + dir + "/out && cd " + dir +
                          "/demo" + (left_out.empty() ? "" : " && rm -f " + left_out) +
                          " && ./vellum_capture --time " + time + " --out ../out 2>/dev/null";
    const int status = std::system(command.c_str());
    const std::string picture = Slurp(dir + "/out/000000.png");
    EXPECT_EQ(status, 0) << command;
    return picture;
}

} // namespace

TEST(PartStartCapture, TheTubesShowAFewSecondsIntoTheSecondVosk1Window) {
    const std::string with = CaptureWithout("8000", "");
    const std::string without = CaptureWithout("8000", LibraryFileName("fxplug"));
    ASSERT_GT(with.size(), 1000u);
    ASSERT_GT(without.size(), 1000u);
    EXPECT_TRUE(with != without) << "the picture at 80.00 s is the same with and without the tubes' library";
}
