// The capture tool renders what the demo's frame pass renders, the same way every time, and writes videos
// with the right streams.
#include "tools/capture/CaptureSession.h"
#include "tools/capture/EncoderFeed.h"

#include "tests/engine/TgaFixture.h"

#include "engine/Device.h"
#include "engine/GLBinding.h"
#include "parts/Registration.h"
#include "platform/ChildProcess.h"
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
    TFramePass pass(session.GetSync().GetDemo(), demoParts);
    std::vector<uint8_t> readBack, frame;
    for (size_t i = 0; i < std::size(times); ++i) {
        const double t = times[i];
        pass.Run(t, float(t - previous));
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

TEST_F(CaptureInDemoDir, TheVideoPathHandsOutTheFramesThePicturePathReads) {
    // Frames taken through the pixel buffers, one frame late, equal those read straight back, in order;
    // past the end mark the last frame drawn comes again.
    const double times[] = {500, 1500, 2600, 4000, 12400};
    std::vector<std::vector<uint8_t>> expected;
    {
        TCaptureSession session(RegisterDemoParts);
        double previous = 0;
        for (double t : times) {
            expected.push_back(session.RenderFrame(t, float(t - previous)));
            previous = t;
        }
    }
    ASSERT_TRUE(expected[3] == expected[4]);
    TCaptureSession session(RegisterDemoParts);
    std::vector<std::vector<uint8_t>> taken(std::size(times), std::vector<uint8_t>(kCaptureFrameBytes, 7));
    double previous = 0;
    for (size_t i = 0; i < std::size(times); ++i) {
        session.QueueFrame(times[i], float(times[i] - previous), i > 0 ? taken[i - 1].data() : nullptr);
        previous = times[i];
    }
    session.TakeFrame(taken.back().data());
    for (size_t i = 0; i < std::size(times); ++i)
        EXPECT_TRUE(taken[i] == expected[i]) << "frame at " << times[i];
}

TEST(EncoderFeed, FramesReachTheEncoderWholeAndInOrderThroughASmallRing) {
    const std::string dir = TempDir();
    const std::string file = dir + "/frames";
    TChildProcess child;
    ASSERT_TRUE(child.Start({"sh", "-c", "exec cat > " + file}, 0));
    constexpr size_t kBytes = 100003; // not a multiple of any pipe size
    constexpr int kFrames = 40;
    {
        TEncoderFeed feed(child, 0, kBytes, 2);
        for (int n = 0; n < kFrames; ++n) {
            uint8_t* frame = feed.Acquire();
            for (size_t i = 0; i < kBytes; ++i)
                frame[i] = uint8_t(n * 7 + i);
            ASSERT_TRUE(feed.Submit());
        }
        EXPECT_TRUE(feed.Finish());
    }
    EXPECT_EQ(child.Finish(), 0);
    const std::string written = Slurp(file);
    ASSERT_EQ(written.size(), kBytes * kFrames);
    for (int n = 0; n < kFrames; ++n) {
        for (size_t i : {size_t(0), kBytes / 2, kBytes - 1})
            EXPECT_EQ(uint8_t(written[n * kBytes + i]), uint8_t(n * 7 + i)) << "frame " << n << " byte " << i;
    }
    std::system(("rm -rf " + dir).c_str());
}

TEST(EncoderFeed, AnEncoderThatDiesFailsTheFeedWithoutHangingIt) {
    TChildProcess child;
    ASSERT_TRUE(child.Start({"true"}, 0));
    TEncoderFeed feed(child, 0, 1 << 20, 2);
    bool submitted = true;
    for (int n = 0; n < 50 && submitted; ++n) {
        feed.Acquire();
        submitted = feed.Submit();
    }
    EXPECT_FALSE(feed.Finish());
    child.Finish();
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

namespace {

// A demo directory of its own: the demo's files, a one-colour white "bg.tga" and the given script.
class CaptureInScratchDir : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(RunDir().empty());
        ASSERT_NE(getcwd(Previous, sizeof Previous), nullptr);
        Scratch = TempDir();
        ASSERT_EQ(std::system(("cp -a '" + RunDir() + "'/. " + Scratch).c_str()), 0);
        ASSERT_EQ(chdir(Scratch.c_str()), 0);
        WriteBytes("bg.tga", SolidTgaBytes(4, 4, 24, 255, 255, 255));
    }
    void TearDown() override {
        ASSERT_EQ(chdir(Previous), 0);
        std::system(("rm -rf " + Scratch).c_str());
    }
    // One part listening to channel 1, whose only dot is (time, value).
    static void WriteScript(const std::string& part, double time, int value) {
        std::ofstream("sync.nsk") << "*CHANNELS { *CHANNEL { *DOT { *FRAME " << time
                                  << " *QUANTITY 1 *VALUE 1 " << value << " } } }\n*PARTS { *PART { *NAME "
                                  << part
                                  << " *START 0 *STOP 20000 *CHANNELS { *QUANTITY 1 *CHANNEL 1 1 } } }\n";
    }
    struct TTimedAlpha {
        double Time;
        double Alpha;
    };
    // Renders the frames in turn; the brightness of each frame's centre over the black its part clears to
    // is the layer's alpha.
    static void ExpectAlphas(TCaptureSession& session, const std::vector<TTimedAlpha>& frames) {
        double previous = 0;
        for (const TTimedAlpha& f : frames) {
            const std::vector<uint8_t>& frame = session.RenderFrame(f.Time, float(f.Time - previous));
            EXPECT_NEAR(frame[(300 * 800 + 400) * 3] / 255.0, f.Alpha, 0.01) << "at " << f.Time;
            previous = f.Time;
        }
    }
    std::string Scratch;
    char Previous[4096];
};

} // namespace

TEST_F(CaptureInScratchDir, ABackgroundFadesInOnceFromItsSignal) {
    // The only dot, 300 at 1000: the fade-in starts at 1000 and takes 300 centiseconds.
    WriteScript("Back1", 1000, 300);
    TCaptureSession session(RegisterDemoParts);
    ExpectAlphas(session, {{900, 0}, {1000, 0}, {1150, 0.5}, {1300, 1}, {1400, 1}});
}

TEST_F(CaptureInScratchDir, AFrameRepeatedAtTheDotsTimeDoesNotSignalAgain) {
    WriteScript("Back1", 1000, 300);
    TCaptureSession session(RegisterDemoParts);
    ExpectAlphas(session, {{900, 0}, {1000, 0}, {1000, 0}, {1150, 0.5}, {1300, 1}});
}

TEST_F(CaptureInScratchDir, AWhiteFlashFadesOutOverItsValue) {
    WriteScript("white", 3000, 250);
    TCaptureSession session(RegisterDemoParts);
    ExpectAlphas(session, {{3000, 1}, {3125, 0.5}, {3250, 0}, {3400, 0}});
}
