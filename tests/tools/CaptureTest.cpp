// The capture tool renders what the demo's frame pass renders, the same way every time, and writes videos
// with the right streams.
#include "tools/capture/CaptureSession.h"

#include "engine/Device.h"
#include "engine/GLBinding.h"
#include "parts/Registration.h"
#include "runtime/FramePass.h"
#include "sync/SyncLoader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string RunDir() {
    const char* dir = std::getenv("VELLUM_RUN_DIR");
    return dir ? dir : "";
}

std::string TempDir() {
    char pattern[] = "/tmp/vellum-capture-XXXXXX";
    return mkdtemp(pattern);
}

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string RunCommand(const std::string& command) {
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output.append(buffer, n);
        pclose(pipe);
    }
    return output;
}

// Runs the test body inside a copy of the demo's directory, so the capture reads the demo's files.
class CaptureInDemoDir : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(RunDir().empty());
        ASSERT_NE(getcwd(Previous, sizeof Previous), nullptr);
        ASSERT_EQ(chdir(RunDir().c_str()), 0);
    }
    void TearDown() override { ASSERT_EQ(chdir(Previous), 0); }
    char Previous[4096];
};

} // namespace

TEST_F(CaptureInDemoDir, TwoCapturesOfTheSameTimesAreByteIdentical) {
    const std::string a = TempDir(), b = TempDir();
    const std::string times = " --time 1000 --time 3000 --time 4410 --time 9000 ";
    for (const std::string& out : {a, b}) {
        ASSERT_EQ(std::system(("./vellum_capture" + times + "--out " + out + " 2>/dev/null").c_str()), 0);
    }
    for (const char* name : {"000000.png", "000001.png", "000002.png", "000003.png"}) {
        const std::string first = Slurp(a + "/" + name);
        EXPECT_GT(first.size(), 1000u) << name;
        EXPECT_EQ(first, Slurp(b + "/" + name)) << name;
    }
    std::system(("rm -rf " + a + " " + b).c_str());
}

TEST_F(CaptureInDemoDir, AFrameEqualsTheDemosOwnFramePassWithTheSameHistory) {
    TCaptureSession session(RegisterDemoParts);
    // A second set of parts on the same context, driven by the demo's frame pass directly.
    TPartRegistry demoParts;
    TDemoContext context;
    context.Device = &session.GetDevice();
    CreateAndInitParts(demoParts, RegisterDemoParts, context);

    const double times[] = {500, 1500, 2600, 4000};
    std::vector<std::vector<uint8_t>> captured;
    double previous = 0;
    for (double t : times) {
        captured.push_back(session.RenderFrame(t, float(t - previous)));
        previous = t;
    }
    previous = 0;
    std::vector<uint8_t> readBack, frame;
    for (size_t i = 0; i < std::size(times); ++i) {
        const double t = times[i];
        DemoFramePass(session.GetSync().GetDemo(), demoParts, t, float(t - previous));
        previous = t;
        glFinish();
        // Read back with plain GL: rows bottom-up, flipped here.
        std::vector<uint8_t> rgba(800 * 600 * 4);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, 800, 600, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        frame.assign(800 * 600 * 3, 0);
        for (int y = 0; y < 600; ++y) {
            for (int x = 0; x < 800; ++x) {
                for (int c = 0; c < 3; ++c)
                    frame[(y * 800 + x) * 3 + c] = rgba[((599 - y) * 800 + x) * 4 + c];
            }
        }
        session.GetDevice().Present();
        EXPECT_TRUE(frame == captured[i]) << "frame at " << t;
    }
}

TEST_F(CaptureInDemoDir, AShortVideoHasTheRightStreams) {
    const std::string dir = TempDir();
    const std::string video = dir + "/short.mp4";
    ASSERT_EQ(
        std::system(
            ("./vellum_capture --from 1000 --to 1200 --fps 30 --out " + video + " 2>/dev/null").c_str()),
        0);
    const std::string probe =
        std::string(FFPROBE) + " -v error -count_frames -show_entries " +
        "stream=codec_type,codec_name,width,height,nb_read_frames,duration -of csv=p=0 " + video;
    const std::string info = RunCommand(probe);
    EXPECT_NE(info.find("h264,video,800,600"), std::string::npos) << info;
    EXPECT_NE(info.find(",60\n"), std::string::npos) << "60 frames: " << info;
    // The audio stream lasts the two seconds (AAC frames round it up by a few milliseconds).
    const size_t aac = info.find("aac,audio,");
    ASSERT_NE(aac, std::string::npos) << info;
    const double duration = std::atof(info.substr(aac + 10).c_str());
    EXPECT_NEAR(duration, 2.0, 0.05) << info;
    std::system(("rm -rf " + dir).c_str());
}
