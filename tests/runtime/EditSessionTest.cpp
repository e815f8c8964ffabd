// The edit mode's loop on a real offscreen context with the demo's parts, on a music position the test moves
// one 60 fps frame a pass: what it shows equals what the capture tool renders for the same time.
#include "runtime/EditSession.h"

#include "tools/capture/CaptureSession.h"

#include "edit/ScriptEditor.h"
#include "engine/Device.h"
#include "engine/ViewPort.h"
#include "panel/EditPanel.h"
#include "parts/Registration.h"
#include "platform/Audio.h"
#include "platform/OpenGL.h"
#include "platform/VirtualKeys.h"
#include "platform/Window.h"
#include "runtime/EditOverlay.h"
#include "runtime/FastForward.h"
#include "runtime/Timing.h"
#include "runtime/frmDemo.h"
#include "sync/SyncLoader.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// A frame of a straight 60 fps run is 2940 bytes of music.
constexpr uint32_t kFrameBytes = 2940;

// The music as a position the test holds: presenting a frame moves it on to the next frame of a straight
// 60 fps run, unless the session has paused it.
class TSteppedMusic : public TMusicStream {
public:
    uint32_t GetLength() const override { return 30000000; }
    uint32_t GetPosition() const override { return Position; }
    void SetPosition(uint32_t position) override { Position = position; }
    void Play() override {}
    void Pause() override { Paused = true; }
    void Resume() override { Paused = false; }
    void Step() {
        if (!Paused) Position = (Position / kFrameBytes + 1) * kFrameBytes;
    }
    uint32_t Position = 0;
    bool Paused = false;
};

// Presents and steps the music; a screenshot is the frame read back as the capture tool reads it.
class TSteppedOutput : public TDemoLoopOutput {
public:
    TSteppedOutput(TSteppedMusic& music, TTiming& clock) : Music(music), Clock(clock) {}
    void PumpMessages() override {}
    void SaveScreenshot(const std::string&) override {
        std::vector<uint8_t> readBack, frame;
        ReadFrameUpright(readBack, frame);
        Shots[Clock.GetTime()] = frame;
    }
    void Present() override {
        if (Device) Device->Present();
        Music.Step();
    }
    void Sleep(unsigned) override {}
    void SilenceAll() override {}
    TsgOpengl* Device = nullptr;
    std::map<double, std::vector<uint8_t>> Shots; // by the time of the frame

private:
    TSteppedMusic& Music;
    TTiming& Clock;
};

// What vellum_2 --edit sets up before its loop, with the music and the output above.
class TEditRig {
public:
    TEditRig() : Output(Music, Clock) {
        StartShow(Show, Form.GetWindow(), RegisterDemoParts);
        Output.Device = Show.Device.get();
        Clock.SetStream(&Music);
        Clock.Update();
        Clock.Update();
        Clock.ResetTime();
        Session = std::make_unique<TEditSession>(
            TEditSession::TSetup{Form, Music, Clock, Show.Context, RegisterDemoParts, Output},
            std::move(Show.Sync), std::move(Show.Registry));
    }
    ~TEditRig() {
        Session.reset();
        Show.Device->Deactivate();
    }
    void Key(int key) { Form.GetWindow().OnKeyDown(key); }
    // Passes until `done` holds (the session looks at the script's file ten times a second); false when it
    // still does not after ten seconds.
    template <typename TDone> bool RunUntil(TDone done) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            Session->RunPass();
        }
        return true;
    }
    const std::vector<std::string>& OverlayLines() const { return Session->GetOverlay().Lines; }
    double Time() { return Clock.GetTime(); }
    // Passes until the frame at `time` or after has been shown, with a screenshot of that frame.
    const std::vector<uint8_t>& ShootAt(double time) {
        while (Clock.GetTime() < time)
            Session->RunPass();
        const double shot = Clock.GetTime();
        Form.FormKeyDown(kVkF12);
        Session->RunPass();
        return Output.Shots.at(shot);
    }

    TForm1 Form;
    TSteppedMusic Music;
    TTiming Clock;
    TSteppedOutput Output;
    TShow Show;
    std::unique_ptr<TEditSession> Session;
};

// `vellum_capture --time T` for each time, in turn: each frame played through to from the one before.
std::vector<std::vector<uint8_t>> Captured(const std::vector<double>& times) {
    TCaptureSession session(RegisterDemoParts);
    TFastForward forward(session.GetFramePass());
    std::vector<std::vector<uint8_t>> frames;
    for (double time : times) {
        forward.RunTo(time, kEndMarkTime);
        frames.push_back(session.RenderFrame(time, forward.DeltaTo(time)));
        forward.Ran(time);
    }
    return frames;
}

// Texture objects alive in the current context.
size_t LiveTextures() {
    GLuint next = 0;
    glGenTextures(1, &next); // above every name in use, or the lowest free one
    size_t live = 0;
    for (GLuint name = 1; name < next + 1000; ++name)
        live += glIsTexture(name) == GL_TRUE;
    glDeleteTextures(1, &next);
    return live;
}

// Standard error into a file while it lives, readable as it grows.
class TStderrFile {
public:
    TStderrFile() : Path(Folder.Path + "/stderr") {
        std::fflush(stderr);
        Saved = dup(2);
        std::FILE* file = std::fopen(Path.c_str(), "w");
        dup2(fileno(file), 2);
        std::fclose(file);
    }
    ~TStderrFile() {
        std::fflush(stderr);
        dup2(Saved, 2);
        close(Saved);
        std::remove(Path.c_str());
    }
    std::string Text() const { return Slurp(Path); }

private:
    TScratchFolder Folder{"vellum-edit-stderr"};
    std::string Path;
    int Saved = -1;
};

size_t CountLines(const std::string& text, const std::string& fragment) {
    size_t count = 0;
    for (size_t at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1))
        ++count;
    return count;
}

// Pixels that differ, and by how much at most.
std::string Difference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    if (a.size() != b.size()) return "sizes differ";
    size_t count = 0;
    int most = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        const int d = std::abs(int(a[i]) - int(b[i]));
        count += d != 0;
        most = std::max(most, d);
    }
    return std::to_string(count) + " bytes differ, by up to " + std::to_string(most);
}

// Each test in a copy of the demo's directory whose script it may replace.
class EditSession : public ::testing::Test {
protected:
    void SetUp() override {
        Previous = std::filesystem::current_path();
        ASSERT_FALSE(Folder.Path.empty());
        Scratch = Folder.Path;
        const std::string run = RunDir();
        ASSERT_EQ(std::system(("cp -al '" + run + "'/. " + Scratch + " && rm " + Scratch +
                               "/sync.nsk && cp '" + run + "'/sync.nsk " + Scratch)
                                  .c_str()),
                  0);
        std::filesystem::current_path(Scratch);
    }
    void TearDown() override { std::filesystem::current_path(Previous); }
    // Saved the way editors save: beside the old one, renamed over it.
    static void SaveScript(const std::string& text) {
        std::ofstream("sync.nsk.new") << text;
        std::rename("sync.nsk.new", "sync.nsk");
    }
    TScratchFolder Folder{"vellum-edit"};
    std::string Scratch;
    std::filesystem::path Previous;
};

} // namespace

TEST_F(EditSession, PageDownAndPageUpThenASecondOnShowWhatTheCaptureShowsThere) {
    // Page Down lands where windows open. At 15.24 s, before any reload, a white flash at 15.36 s shows the
    // texture state the parts' start-up left (the overlay must not have changed it). At 76.80 s the tubes'
    // window opens with their slide-in dot. Page Up goes back to 30.72 s, where the first tubes' window
    // opens. No part can have run in the frame before a window opens.
    const double first = 1844 * 100.0 / 60.0; // the first frame of a 60 fps run after 30.72
    const double flashTime = 1560, tubesTime = 7780, flashOverTubes = 7700, secondOn = first + 100;
    const std::vector<std::vector<uint8_t>> expected =
        Captured({flashTime, secondOn, flashOverTubes, tubesTime});
    TEditRig rig;
    rig.Session->RunPass();
    for (int i = 0; i < 3; ++i) // 3.84, 7.68, 15.24
        rig.Key(kVkNext);
    rig.Session->RunPass();
    ASSERT_EQ(rig.Time(), 915 * 100.0 / 60.0); // the first frame of a 60 fps run after 15.24
    const std::vector<uint8_t> flash = rig.ShootAt(flashTime);
    EXPECT_TRUE(flash == expected[0]) << "at " << flashTime << ": " << Difference(flash, expected[0]);
    for (int i = 0; i < 7; ++i) // 23.04, 30.72, 46.08, 61.44, 69.00, 69.12, 76.80
        rig.Key(kVkNext);
    rig.Session->RunPass();
    ASSERT_EQ(rig.Time(), 7680.0 + 100.0 / 60.0);
    const std::vector<uint8_t> flashOver = rig.ShootAt(flashOverTubes);
    const std::vector<uint8_t> tubes = rig.ShootAt(tubesTime);
    EXPECT_TRUE(flashOver == expected[2])
        << "at " << flashOverTubes << ": " << Difference(flashOver, expected[2]);
    EXPECT_TRUE(tubes == expected[3]) << "at " << tubesTime << ": " << Difference(tubes, expected[3]);
    for (int i = 0; i < 5; ++i) // 76.80, 69.12, 61.44 (69.00 is within half a second), 46.08, 30.72
        rig.Key(kVkPrior);
    rig.Session->RunPass();
    ASSERT_EQ(rig.Time(), first);
    // 30.72 is not a frame time of a 60 fps run: the flash that starts there started a frame earlier than in
    // the capture, and has faded a second on.
    const std::vector<uint8_t> second = rig.ShootAt(secondOn);
    EXPECT_TRUE(second == expected[1]) << "at " << secondOn << ": " << Difference(second, expected[1]);
}

TEST_F(EditSession, ReloadsLeaveNoTextureBehindAndAFrameWithoutPartsIsBlack) {
    const std::string shipped = Slurp("sync.nsk");
    TEditRig rig;
    rig.Session->RunPass();
    const size_t textures = LiveTextures();
    {
        TStderrFile log;
        for (size_t i = 1; i <= 3; ++i) {
            SaveScript(shipped);
            ASSERT_TRUE(rig.RunUntil([&] { return CountLines(log.Text(), "edit: parts brought to") == i; }))
                << log.Text();
        }
    }
    EXPECT_EQ(LiveTextures(), textures);

    // Windows that never open: the show goes black instead of keeping the last frame, and the overlay says
    // why.
    const std::vector<uint8_t> before = rig.ShootAt(rig.Time());
    ASSERT_NE(std::count(before.begin(), before.end(), 0), static_cast<long>(before.size()));
    {
        TStderrFile log;
        SaveScript("*PARTS { *PART { *NAME Back2 *START 20000 *STOP 30000 } *PART { *NAME Front *START -9 "
                   "*STOP -1 } }\n");
        ASSERT_TRUE(rig.RunUntil([&] { return CountLines(log.Text(), "edit: parts brought to") == 1; }))
            << log.Text();
    }
    const std::vector<uint8_t> after = rig.ShootAt(rig.Time());
    EXPECT_EQ(std::count(after.begin(), after.end(), 0), static_cast<long>(after.size()));
    const std::vector<std::string>& lines = rig.OverlayLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "NO PART RUNS AT THIS TIME"), lines.end())
        << testing::PrintToString(lines);
}

TEST_F(EditSession, AScriptFullOfErrorsShowsAScreenfulAndPrintsTheFirstFifty) {
    TEditRig rig;
    rig.Session->RunPass();
    // Two errors a part: no name, and a window that never opens.
    std::string script = "*PARTS {\n";
    for (int i = 0; i < 50000; ++i)
        script += "*PART { }\n";
    std::string text;
    {
        TStderrFile log;
        SaveScript(script + "}\n");
        ASSERT_TRUE(rig.RunUntil([&] {
            return CountLines(log.Text(), "not taken; the previous script") == 1;
        })) << log.Text().substr(0, 2000);
        rig.Session->RunPass();
        text = log.Text();
    }
    EXPECT_EQ(CountLines(text, ": error: "), 50u);
    EXPECT_EQ(CountLines(text, "sync: ... and 99 950 more errors; vellum_sync lint sync.nsk lists them all"),
              1u)
        << text.substr(0, 2000);

    const std::vector<std::string>& lines = rig.OverlayLines();
    ASSERT_LE(lines.size(), kOverlayRows);
    ASSERT_GE(lines.size(), kOverlayRows - 1);
    const std::string& more = lines.back();
    ASSERT_EQ(more.rfind("... and 99 9", 0), 0u) << more;
    size_t shown = 0;
    for (const std::string& line : lines)
        shown += line.rfind("sync.nsk:", 0) == 0;
    std::string digits;
    for (char c : more)
        if (c >= '0' && c <= '9') digits += c;
    EXPECT_EQ(std::stoul(digits) + shown, 100000u) << more;
}

TEST_F(EditSession, TimelineEditsWhilePlayingShowWhatTheCaptureOfTheEditedScriptShows) {
    // Each edit comes after a look at it while dragging (which starts anew only the parts it touches); what
    // shows once it lands must equal the capture of the edited script at the same times. A Speaker dot just
    // passed; a Back1 dot while it fades; a window opened early under the playhead (m8x8, with Back2
    // painting first); a dot of the channel both quill parts hear (one library).
    struct TCase {
        const char* what;
        int channel, dot; // the dot moved, or channel -1 for a window
        int part;         // the window whose start moves
        double to;        // the dot's or the window start's new time
        double editAt;    // frame of a 60 fps run at which the look is taken
    };
    const TCase cases[] = {
        {"Speaker dot", 1, 3, 0, 2460.0, 1470 * 100.0 / 60.0},
        {"Back1 dot", 0, 1, 0, 1300.0, 793 * 100.0 / 60.0},
        {"m8x8 window start", -1, 0, 5, 7620.0, 4590 * 100.0 / 60.0},
        {"quill dot", 5, 8, 0, 7150.0, 4272 * 100.0 / 60.0},
    };
    const std::string shipped = Slurp("sync.nsk");
    const double step = 100.0 / 60.0;
    for (const TCase& edit : cases) {
        SCOPED_TRACE(edit.what);
        TScriptEditor editor(shipped);
        const TEditResult result =
            edit.channel >= 0
                ? editor.MoveDot({edit.channel, edit.dot}, edit.to)
                : editor.SetPartWindow(edit.part, edit.to, editor.GetModel().Parts[size_t(edit.part)].Stop);
        ASSERT_TRUE(result) << result.Refusal;
        const std::vector<double> shots = {edit.editAt + 3 * step, edit.editAt + 36 * step};
        SaveScript(editor.GetText());
        const std::vector<std::vector<uint8_t>> expected = Captured(shots);
        SaveScript(shipped);

        TEditRig rig;
        rig.Session->RunPass();
        // A jump a second or so before (the parts fast-forwarded there), then frame by frame to the look.
        rig.Form.TrackBar1.SetPosition(
            static_cast<int>((edit.editAt - 100.0) * kBytesPerCentisecond / kTrackBarUnit));
        rig.Form.TrackBar1.Tag = 1;
        while (rig.Time() < edit.editAt)
            rig.Session->RunPass();
        ASSERT_EQ(rig.Time(), edit.editAt);
        TStderrFile log;
        rig.Session->GetPanelHost().PanelPreviewScript(editor.GetText());
        rig.Session->RunPass();
        EXPECT_EQ(log.Text(), ""); // a look is quiet
        rig.Session->GetPanelHost().PanelTakeScript(editor.GetText());
        for (size_t i = 0; i < shots.size(); ++i) {
            const std::vector<uint8_t>& shot = rig.ShootAt(shots[i]);
            EXPECT_TRUE(shot == expected[i]) << "at " << shots[i] << ": " << Difference(shot, expected[i]);
        }
        EXPECT_EQ(CountLines(log.Text(), "edit: parts brought to"), 1u) << log.Text();
    }
}
