// The capture tool renders what the demo's frame pass renders, the same way every time, and writes videos
// with the right streams.
#include "tools/capture/CaptureSession.h"
#include "tools/capture/EncoderFeed.h"

#include "tests/engine/TgaFixture.h"

#include "engine/Device.h"
#include "parts/Registration.h"
#include "platform/ChildProcess.h"
#include "platform/OpenGL.h"
#include "runtime/FastForward.h"
#include "runtime/FramePass.h"
#include "sync/SyncLoader.h"
#include "tests/support/RunCommand.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// A fresh folder, removed when the test program ends.
std::string TempDir() {
    static std::vector<std::unique_ptr<TScratchFolder>> folders;
    folders.push_back(std::make_unique<TScratchFolder>("vellum-capture"));
    return folders.back()->Path;
}

// Runs the test body inside a copy of the demo's directory, so the capture reads the demo's files.
class CaptureInDemoDir : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(RunDir().empty());
        Previous = std::filesystem::current_path();
        std::filesystem::current_path(RunDir());
    }
    void TearDown() override { std::filesystem::current_path(Previous); }
    std::filesystem::path Previous;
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

TEST_F(CaptureInDemoDir, TenBitWordsTurnIntoTheLevelsTheGLsOwnConversionGives) {
    // Every 10-bit level in each colour, one pixel each, read back as bytes by the GL and as the stored
    // words turned into bytes by the capture's table: the same frame.
    TCaptureSession session(RegisterDemoParts);
    GLint bits[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_RED_BITS, &bits[0]);
    glGetIntegerv(GL_GREEN_BITS, &bits[1]);
    glGetIntegerv(GL_BLUE_BITS, &bits[2]);
    glGetIntegerv(GL_ALPHA_BITS, &bits[3]);
    if (bits[0] != 10 || bits[1] != 10 || bits[2] != 10 || bits[3] != 2)
        GTEST_SKIP() << "not a 10-bit framebuffer";
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    for (int v = 0; v < 1024; ++v) {
        glScissor(v % 800, v / 800, 1, 1);
        glClearColor(v / 1023.0f, (1023 - v) / 1023.0f, (v * 7 % 1024) / 1023.0f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glDisable(GL_SCISSOR_TEST);
    glFinish();
    const TCaptureSize size;
    std::vector<uint8_t> bytes(size.GetReadBackBytes()), words(size.GetReadBackBytes());
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, 800, 600, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
    glReadPixels(0, 0, 800, 600, GL_BGRA, GL_UNSIGNED_INT_2_10_10_10_REV, words.data());
    std::vector<uint8_t> fromBytes(size.GetFrameBytes()), fromWords(size.GetFrameBytes());
    FilterFrame(size, bytes.data(), 0, 2, fromBytes.data());
    FilterFrame(size, words.data(), TReadBackLayout{true, 0, 2}, fromWords.data());
    EXPECT_EQ(fromBytes[(599 * 800 + 2) * 3], 0);     // red 2 of 1023: under half a level of 255
    EXPECT_EQ(fromBytes[(599 * 800 + 3) * 3], 1);     // red 3: over
    EXPECT_EQ(fromBytes[(598 * 800 + 223) * 3], 255); // red 1023, in the second row
    EXPECT_TRUE(fromBytes == fromWords);
    session.GetDevice().Present();
}

namespace {

// Reads the state the cut-down drawing touches, around the base class's own saving and restoring.
class TCheckedFastForward : public TFastForward {
public:
    using TFastForward::TFastForward;
    struct TState {
        GLint Viewport[4], Scissor[4];
        GLboolean ScissorOn, DiscardOn;
        bool operator==(const TState& o) const {
            return std::equal(Viewport, Viewport + 4, o.Viewport) &&
                   std::equal(Scissor, Scissor + 4, o.Scissor) && ScissorOn == o.ScissorOn &&
                   DiscardOn == o.DiscardOn;
        }
    };
    static TState Read() {
        TState state;
        glGetIntegerv(GL_VIEWPORT, state.Viewport);
        glGetIntegerv(GL_SCISSOR_BOX, state.Scissor);
        state.ScissorOn = glIsEnabled(GL_SCISSOR_TEST);
        state.DiscardOn = glIsEnabled(GL_RASTERIZER_DISCARD);
        return state;
    }
    std::vector<TState> Before, During, After;

protected:
    void BeginReducedDrawing() override {
        Before.push_back(Read());
        TFastForward::BeginReducedDrawing();
        During.push_back(Read());
    }
    void EndReducedDrawing() override {
        TFastForward::EndReducedDrawing();
        After.push_back(Read());
    }
};

} // namespace

TEST_F(CaptureInDemoDir, FastForwardGivesBackTheViewportAndScissorItCutDrawingTo) {
    TCaptureSession session(RegisterDemoParts);
    // Settings the parts would not make, so that a restore to anything else shows.
    glViewport(3, 4, 500, 400);
    glScissor(5, 6, 70, 80);
    glDisable(GL_SCISSOR_TEST);
    TCheckedFastForward forward(session.GetFramePass());
    forward.RunTo(300, 1e9);
    glEnable(GL_SCISSOR_TEST);
    forward.RunTo(4000, 1e9); // on into the plug-in's tubes
    ASSERT_EQ(forward.Before.size(), 2u);
    ASSERT_EQ(forward.After.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_TRUE(forward.After[i] == forward.Before[i]) << "run " << i;
        const TCheckedFastForward::TState& during = forward.During[i];
        EXPECT_EQ(during.Viewport[2], 1);
        EXPECT_EQ(during.Scissor[2], 1);
        EXPECT_TRUE(during.ScissorOn);
    }
    EXPECT_FALSE(forward.Before[0].ScissorOn);
    EXPECT_TRUE(forward.Before[1].ScissorOn);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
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
    EXPECT_TRUE(child.Finish().Success);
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
    const std::string info = RunCommand(probe).Output;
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
        Previous = std::filesystem::current_path();
        Scratch = TempDir();
        ASSERT_EQ(std::system(("cp -a '" + RunDir() + "'/. " + Scratch).c_str()), 0);
        std::filesystem::current_path(Scratch);
        WriteBytes("bg.tga", SolidTgaBytes(4, 4, 24, 255, 255, 255));
    }
    void TearDown() override { std::filesystem::current_path(Previous); }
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
    std::filesystem::path Previous;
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

namespace {

// Every kind of part, with signals, packed into three seconds so that a video from 0 stays short.
const char* const kPackedScript = R"(*CHANNELS {
*CHANNEL { *DOT { *FRAME 10 *QUANTITY 1 *VALUE 1 60 } *DOT { *FRAME 60 *QUANTITY 1 *VALUE 1 30 } }
*CHANNEL { *DOT { *FRAME 70 *QUANTITY 1 *VALUE 1 20 } *DOT { *FRAME 100 *QUANTITY 1 *VALUE 1 10 }
           *DOT { *FRAME 120 *QUANTITY 1 *VALUE 1 30 } }
*CHANNEL { *DOT { *FRAME 135 *QUANTITY 1 *VALUE 1 50 } *DOT { *FRAME 150 *QUANTITY 1 *VALUE 1 150 }
           *DOT { *FRAME 170 *QUANTITY 1 *VALUE 1 250 } }
*CHANNEL { *DOT { *FRAME 40 *QUANTITY 1 *VALUE 1 1050 } *DOT { *FRAME 150 *QUANTITY 1 *VALUE 1 60 } }
*CHANNEL { *DOT { *FRAME 275 *QUANTITY 1 *VALUE 1 1 } *DOT { *FRAME 285 *QUANTITY 1 *VALUE 1 4 } }
*CHANNEL { *DOT { *FRAME 195 *QUANTITY 1 *VALUE 1 20 } *DOT { *FRAME 210 *QUANTITY 1 *VALUE 1 110 }
           *DOT { *FRAME 225 *QUANTITY 1 *VALUE 1 250 } *DOT { *FRAME 250 *QUANTITY 1 *VALUE 1 30 } }
}
*PARTS {
*PART { *NAME Back2 *START 0 *STOP 60 }
*PART { *NAME Back1 *START 0 *STOP 100 *CHANNELS { *QUANTITY 1 *CHANNEL 1 1 } }
*PART { *NAME Speaker *START 50 *STOP 130 *CHANNELS { *QUANTITY 1 *CHANNEL 1 2 } }
*PART { *NAME Vosk1 *START 130 *STOP 190 *CHANNELS { *QUANTITY 1 *CHANNEL 1 3 } }
*PART { *NAME Quill1 *START 190 *STOP 240 *CHANNELS { *QUANTITY 1 *CHANNEL 1 6 } }
*PART { *NAME Quill2 *START 240 *STOP 270 *CHANNELS { *QUANTITY 1 *CHANNEL 1 6 } }
*PART { *NAME m8x8 *START 270 *STOP 300 }
*PART { *NAME weffo *START 270 *STOP 300 *CHANNELS { *QUANTITY 1 *CHANNEL 1 5 } }
*PART { *NAME white *START 0 *STOP 300 *CHANNELS { *QUANTITY 1 *CHANNEL 1 4 } }
}
)";

std::string PictureName(const std::string& dir, int n) {
    char name[32];
    std::snprintf(name, sizeof name, "/%06d.png", n);
    return dir + name;
}

} // namespace

TEST_F(CaptureInScratchDir, APictureAtATimeIsTheVideosFrameAtThatTime) {
    std::ofstream("sync.nsk") << kPackedScript;
    // The video into a directory: one picture per frame, the last at 290.
    ASSERT_EQ(std::system("./vellum_capture --from 0 --to 291 --fps 60 --out video 2>/dev/null"), 0);
    EXPECT_TRUE(Slurp(PictureName("video", 175)).empty()) << "175 frames, 000000 to 000174";
    // In any order, once twice: the shake after its signal, the tubes, both plug-in effects, the credits.
    struct TCase {
        double Time;
        int VideoFrame;
    };
    const TCase cases[] = {{290, 174}, {125, 75}, {230, 138}, {175, 105}, {260, 156}, {125, 75}};
    std::string command = "./vellum_capture";
    for (const TCase& c : cases)
        command += " --time " + std::to_string(c.Time);
    ASSERT_EQ(std::system((command + " --out pictures 2>/dev/null").c_str()), 0);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::string picture = Slurp(PictureName("pictures", static_cast<int>(i)));
        EXPECT_GT(picture.size(), 1000u) << "at " << cases[i].Time;
        EXPECT_TRUE(picture == Slurp(PictureName("video", cases[i].VideoFrame))) << "at " << cases[i].Time;
    }
    // Frames differ across the parts, so equal pictures are not all alike.
    EXPECT_NE(Slurp(PictureName("video", 75)), Slurp(PictureName("video", 105)));
}
