// The edit mode's loop: keys, the script watched on disk, fast-forward after every jump and reload, the
// overlay.
#include "runtime/EditSession.h"

#include "engine/Rounding.h"
#include "platform/Audio.h"
#include "platform/DemoError.h"
#include "platform/FileWatch.h"
#include "platform/Log.h"
#include "platform/Stream.h"
#include "platform/Timer.h"
#include "platform/VirtualKeys.h"
#include "platform/Window.h"
#include "runtime/EditOverlay.h"
#include "runtime/FastForward.h"
#include "runtime/PartRestart.h"
#include "runtime/Timing.h"
#include "runtime/frmDemo.h"
#include "sync/SyncLint.h"
#include "sync/SyncLoader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr double kOneSecond = 100.0;
constexpr int kWatchesPerSecond = 10;
// A dragged dot's look is taken at most this often, so that the show plays on between them.
constexpr int kLooksPerSecond = 10;
constexpr unsigned kPausedSleepMs = 5;
// Errors kept and printed on stderr; the rest are counted. vellum_sync lint lists them all.
constexpr size_t kErrorsKept = 50;
// Lines of the overlay given to the active parts at most; the errors have the rest of the screen.
constexpr size_t kPartLines = kOverlayRows / 2;

// "12,34": seconds and centiseconds (the font has a comma, not a full stop).
void FormatTime(char* out, size_t size, double centiseconds) {
    const long long cs = std::llround(std::max(centiseconds, 0.0));
    std::snprintf(out, size, "%lld,%02lld", cs / 100, cs % 100);
}

double Seconds(int64_t ticks) {
    return static_cast<double>(ticks) / static_cast<double>(ReadPerformanceFrequency());
}

std::string ReadWhole(const std::string& fileName) {
    TFileStream file(fileName, TFileMode::OpenRead);
    std::string text(static_cast<size_t>(std::max<int64_t>(file.GetSize(), 0)), '\0');
    text.resize(file.Read(text.data(), text.size()));
    return text;
}

// The lint's first errors as "sync.nsk:LINE: error: TEXT", as vellum_sync lint prints them; `count` is how
// many there are in all.
std::vector<std::string> LintErrors(const std::string& text, size_t& count) {
    TMemoryStream stream(text.data(), text.size());
    std::vector<std::string> errors;
    for (const TSyncFinding& finding : LintSyncScriptErrors(stream, kErrorsKept, count)) {
        errors.push_back(std::string(kSyncFileName) + ":" + std::to_string(finding.Line) +
                         ": error: " + finding.Text);
    }
    return errors;
}

// Errors not kept, as stderr says them.
void LogMoreErrors(size_t shown, size_t count) {
    if (count <= shown) return;
    char more[64];
    FormatMore(more, sizeof more, count - shown);
    Log("sync", "%s errors; vellum_sync lint %s lists them all", more, kSyncFileName);
}

} // namespace

TEditSession::TEditSession(const TSetup& setup, std::unique_ptr<TMp3SyncTokenizer> script,
                           TPartRegistry parts)
    : Setup(setup), Script(std::move(script)), Parts(std::move(parts)) {
    Pass = std::make_unique<TFramePass>(Script->GetDemo(), Parts);
    Pass->SetObserver(this);
    Forward = std::make_unique<TFastForward>(*Pass);
    Watch = std::make_unique<TFileWatch>(kSyncFileName);
    Overlay = std::make_unique<TEditOverlay>(Setup.Form.GetWindow());
    Frozen = std::make_unique<TFrozenFrame>(kScreenWidth, kScreenHeight);
    LastSignals.assign(Script->GetDemo().Parts.size(), {});
    // The script the show started with plays whatever the lint says; its errors are shown.
    try {
        const std::string text = ReadWhole(kSyncFileName);
        Errors = LintErrors(text, ErrorCount);
        Panel = MakeEditPanel(Setup.Form.GetWindow(), *this, kSyncFileName, text, kMusicFileName);
    } catch (const EDemoError&) {
        // Read at start-up a moment ago; if it is gone now, the watch brings the next one.
    }
    for (const std::string& error : Errors)
        Log("sync", "%s", error.c_str());
    LogMoreErrors(Errors.size(), ErrorCount);
    Setup.Form.GetWindow().OnKeyDown = [this](int key) { OnKey(key); };
    Log("edit",
        "Space pause, Left/Right seek, Shift+Left/Right 1 s, Page Up/Down part starts, Home start, "
        "L loop, F5 reload, Tab overlay, %sF12 screenshot, Escape quit",
        Panel ? "F2 timeline panel, " : "");
    LastFrame = ReadPerformanceCounter();
}

TEditSession::~TEditSession() {
    Panel.reset(); // before the window's handlers go back to the form
    TForm1& form = Setup.Form;
    form.GetWindow().OnKeyDown = [&form](int key) { form.FormKeyDown(key); };
}

//----------------------------------------------------------------------------------------------------------
// [SECTION] Keys

void TEditSession::OnKey(int key) {
    const bool shift = Application::KeyWithShift();
    if (Panel && Panel->KeyDown(key, Application::Modifiers())) return;
    switch (key) {
    case kVkF2:
        if (Panel) {
            Panel->SetShown(!Panel->IsShown());
            // What the panel costs: the smoothed frame time of the frames before the switch.
            Log("edit", "timeline panel %s; frame time before: %.1f ms", Panel->IsShown() ? "up" : "down",
                FrameMs);
        }
        break;
    case kVkSpace:
        TogglePause();
        break;
    case kVkLeft:
    case kVkRight:
        if (shift) {
            JumpBy(key == kVkLeft ? -kOneSecond : kOneSecond);
        } else {
            Setup.Form.FormKeyDown(key); // the track bar, as in the normal run
        }
        break;
    case kVkPrior:
        JumpToPartStart(-1);
        break;
    case kVkNext:
        JumpToPartStart(1);
        break;
    case kVkHome:
        RequestJump(0.0);
        break;
    case 'L':
        ToggleLoop();
        break;
    case kVkF5:
        Request = TRequest::Reload;
        break;
    case kVkTab:
        OverlayShown = !OverlayShown;
        break;
    default:
        Setup.Form.FormKeyDown(key); // Escape, F12
        break;
    }
}

void TEditSession::RequestJump(double time) {
    if (Request == TRequest::Reload) return; // the reload keeps the time; a jump can follow it
    Request = TRequest::Jump;
    RequestTime = std::clamp(time, 0.0, kEndMarkTime);
}

void TEditSession::JumpBy(double centiseconds) {
    const double from = Request == TRequest::Jump ? RequestTime : Setup.Clock.GetTime();
    RequestJump(from + centiseconds);
}

void TEditSession::JumpToPartStart(int direction) {
    const double now = Request == TRequest::Jump ? RequestTime : Setup.Clock.GetTime();
    // Just after a start, "previous" is the start before it: a second press goes on back.
    constexpr double kSlack = 50.0;
    double best = direction < 0 ? 0.0 : -1.0;
    for (const TPart& part : Script->GetDemo().Parts) {
        if (direction < 0 && part.Start < now - kSlack) best = std::max(best, part.Start);
        if (direction > 0 && part.Start > now + 0.5 && (best < 0 || part.Start < best)) best = part.Start;
    }
    if (best >= 0) RequestJump(best);
}

void TEditSession::ToggleLoop() {
    if (Looping) {
        Looping = false;
        Log("edit", "loop off");
        return;
    }
    // The innermost window under the playhead: the latest start, then the earliest stop.
    const TSyncDemo& demo = Script->GetDemo();
    const double now = Setup.Clock.GetTime();
    bool found = false;
    for (int i = 0; i < static_cast<int>(demo.Parts.size()); ++i) {
        const TPart& part = demo.Parts[static_cast<size_t>(i)];
        if (!demo.IsPartActive(i, now) || !Parts.Find(part.Name)) continue;
        if (!found || part.Start > LoopStart || (part.Start == LoopStart && part.Stop < LoopStop)) {
            LoopStart = part.Start;
            LoopStop = part.Stop;
            found = true;
        }
    }
    if (!found) {
        Log("edit", "no part window under the playhead to loop");
        return;
    }
    Looping = true;
    Log("edit", "looping %.2f s to %.2f s", LoopStart / 100.0, LoopStop / 100.0);
}

void TEditSession::TogglePause() {
    if (!Paused) {
        Setup.Music.Pause();
        // The clock stands at what is heard now; this pass draws that time and holds the frame.
        if (!Setup.Clock.IsCounterMode()) Setup.Clock.Update();
        Paused = true;
        CaptureNow = true;
        return;
    }
    Paused = false;
    Setup.Music.Resume();
    if (Setup.Clock.IsCounterMode()) {
        // The counter ran on during the pause: its next step must not count that.
        const double time = Setup.Clock.GetTime();
        Setup.Clock.Update();
        Setup.Clock.Seek(time);
    }
    ShowFrozen = true; // this pass still shows the held frame; the clock step moves the show on
}

//----------------------------------------------------------------------------------------------------------
// [SECTION] Jumps and reloads

void TEditSession::Serve() {
    TForm1& form = Setup.Form;
    if (form.TrackBar1.Tag == 1) {
        form.TrackBar1.Tag = 0;
        RequestJump(form.TrackBar1.GetPosition() * kTrackBarUnit / kBytesPerCentisecond);
    }
    const TRequest request = Request;
    Request = TRequest::None;
    if (PanelTextWaiting) {
        PanelTextWaiting = false;
        LookWaiting = false; // the drag is over: what it came to is this
        TakeScript(std::move(PanelText), true);
        PanelText = std::string();
    } else if (LookWaiting && ReadPerformanceCounter() >= NextLook) {
        LookWaiting = false;
        TakeScript(std::move(LookText), true, true);
        LookText = std::string();
        NextLook = ReadPerformanceCounter() + ReadPerformanceFrequency() / kLooksPerSecond;
    }
    if (request == TRequest::Reload) Reload();
    if (request == TRequest::Jump) JumpTo(RequestTime, RequestTime < Forward->GetPrevious());
    if (Looping && !Paused && Setup.Clock.GetTime() >= LoopStop) JumpTo(LoopStart, true);
}

double TEditSession::HeardTime() {
    if (Setup.Clock.IsCounterMode()) {
        Setup.Clock.Update();
        return Setup.Clock.GetTime();
    }
    return Setup.Music.GetPosition() / kBytesPerCentisecond;
}

void TEditSession::SettleClock(double time) {
    if (Setup.Clock.IsCounterMode()) {
        Setup.Clock.Update();
        Setup.Clock.Seek(time);
    }
    // On the music: the position is held, so the clock reads the time exactly.
    Setup.Clock.Update();
    OwnDelta = true;
}

void TEditSession::JumpTo(double time, bool reset) {
    uint32_t bytes = static_cast<uint32_t>(std::llround(std::max(time, 0.0) * kBytesPerCentisecond));
    bytes -= bytes % kBytesPerFrame;
    const double target = bytes / kBytesPerCentisecond;
    const bool playing = !Paused;
    // The music waits while the parts catch up, so the first frame shown is the one at the target.
    if (playing) Setup.Music.Pause();
    Setup.Music.SetPosition(bytes);
    const int64_t start = ReadPerformanceCounter();
    if (reset || target < Forward->GetPrevious()) ResetParts();
    const int64_t steps = Forward->GetStepCount();
    Forward->RunTo(target, kEndMarkTime);
    Log("edit", "at %.2f s: %lld steps played through in %.2f s", target / 100.0,
        static_cast<long long>(Forward->GetStepCount() - steps), Seconds(ReadPerformanceCounter() - start));
    SettleClock(target);
    if (playing) {
        Setup.Music.Resume();
    } else {
        CaptureNow = true;
    }
}

void TEditSession::Reload() {
    std::string text;
    try {
        text = ReadWhole(kSyncFileName);
    } catch (const EDemoError& error) {
        Errors = {error.what()};
        ErrorCount = 1;
        Log("sync", "%s; the previous script plays on", error.what());
        return;
    }
    TakeScript(std::move(text), false);
}

void TEditSession::TakeScript(std::string text, bool fromPanel, bool look) {
    size_t count = 0;
    std::vector<std::string> errors = LintErrors(text, count);
    std::unique_ptr<TMp3SyncTokenizer> loaded;
    if (count == 0) {
        try {
            TMemoryStream stream(text.data(), text.size());
            loaded = std::make_unique<TMp3SyncTokenizer>(stream);
        } catch (const EDemoError& error) {
            errors = {error.what()};
            count = 1;
        }
    }
    if (!loaded) {
        for (const std::string& error : errors)
            Log("sync", "%s", error.c_str());
        LogMoreErrors(errors.size(), count);
        Log("sync", "%s not taken; the previous script plays on", kSyncFileName);
        Errors = std::move(errors);
        ErrorCount = count;
        return;
    }
    if (Panel && !fromPanel) Panel->ScriptReadFromDisk(text);
    text = std::string(); // the script's bytes are not needed beside its model
    // The passes read the script they were made over: the one before stays until they are remade.
    const std::unique_ptr<TMp3SyncTokenizer> before = std::move(Script);
    Script = std::move(loaded);
    Errors.clear();
    ErrorCount = 0;
    Faults.clear();
    size_t dots = 0;
    for (const TSyncChannel& channel : Script->GetDemo().Channels)
        dots += channel.Dots.size();
    if (!look) {
        Log("sync", "%s %s (%zu parts, %zu dots)", fromPanel ? "took the timeline's" : "reloaded",
            kSyncFileName, Script->GetDemo().Parts.size(), dots);
    }

    const int64_t start = ReadPerformanceCounter();
    // A dragged dot's look while the show plays starts anew only the parts it touches; the others play on
    // as they were. That is close to, not always exactly, what a full restart shows (a grid window opened
    // under the playhead differed by one in 29 bytes), so every edit that lands starts all parts anew.
    // Paused, the parts have drawn the frame shown already: a look starts them all anew too.
    const std::vector<uint8_t> touched = look && !Paused && !Forward->IsFresh()
                                             ? FindTouchedParts(before->GetDemo(), Script->GetDemo())
                                             : std::vector<uint8_t>();
    if (!touched.empty()) {
        RestartTouchedParts(touched);
        return;
    }
    ResetParts();
    if (Paused) {
        Forward->RunTo(Setup.Clock.GetTime(), kEndMarkTime);
        SettleClock(Setup.Clock.GetTime());
        CaptureNow = true;
    } else {
        // The music plays on: catch up with it, then with where it got to meanwhile.
        double target = HeardTime();
        for (int round = 0; round < 4; ++round) {
            Forward->RunTo(target, kEndMarkTime);
            target = HeardTime();
            if (target - Forward->GetPrevious() < 2 * FastForwardStepTime(1)) break;
        }
        SettleClock(target);
    }
    if (!look) {
        Log("edit", "parts brought to %.2f s in %.2f s", Setup.Clock.GetTime() / 100.0,
            Seconds(ReadPerformanceCounter() - start));
    }
}

double TEditSession::PanelTime() {
    return Request == TRequest::Jump ? RequestTime : Setup.Clock.GetTime();
}

void TEditSession::PanelSeek(double time) {
    RequestJump(time);
}

void TEditSession::PanelTakeScript(const std::string& text) {
    // Taken at the next pass's start, before its frame is drawn.
    PanelText = text;
    PanelTextWaiting = true;
}

void TEditSession::PanelPreviewScript(const std::string& text) {
    LookText = text;
    LookWaiting = true;
}

void TEditSession::RestartTouchedParts(const std::vector<uint8_t>& touched) {
    for (size_t i = 0; i < touched.size(); ++i) {
        if (touched[i]) LastSignals[i] = {};
    }
    const std::unique_ptr<TFramePass> caughtUp = RestartParts(
        Parts, Setup.Registrar, Setup.Context, Script->GetDemo(), touched, Forward->GetPrevious(), this);
    auto pass = std::make_unique<TFramePass>(Script->GetDemo(), Parts);
    pass->SetObserver(this);
    pass->ContinueFrom(*Pass, *caughtUp);
    Pass = std::move(pass);
    Forward->Follow(*Pass);
}

void TEditSession::ResetParts() {
    // New parts start from nothing, as at start-up; the old ones (and their GL objects) go first.
    Parts = TPartRegistry();
    CreateAndInitParts(Parts, Setup.Registrar, Setup.Context);
    Pass = std::make_unique<TFramePass>(Script->GetDemo(), Parts);
    Pass->SetObserver(this);
    Forward->Restart(*Pass);
    LastSignals.assign(Script->GetDemo().Parts.size(), {});
}

//----------------------------------------------------------------------------------------------------------
// [SECTION] The pass

void TEditSession::RunParts(double time, float frameDelta) {
    Painted = Pass->Run(time, frameDelta);
    Forward->Ran(time);
    // What the parts leave is what the frame shows: with none running, the script before's last frame
    // would stay.
    if (Painted == 0) ClearFrame();
}

void TEditSession::SignalDelivered(int part, float value, double dotTime) {
    TLastSignal& last = LastSignals[static_cast<size_t>(part)];
    last.Received = true;
    last.Value = value;
    last.Time = dotTime;
}

bool TEditSession::ChannelOutOfRange(int part, int32_t number) {
    if (Faults.insert({part, number}).second) {
        ++ErrorCount;
        if (Errors.size() < kErrorsKept) {
            char text[256];
            std::snprintf(text, sizeof text,
                          "part \"%s\" listens to channel %d, outside 1..%zu; the channel is skipped",
                          Script->GetDemo().Parts[static_cast<size_t>(part)].Name.c_str(), number,
                          Script->GetDemo().Channels.size());
            Log("sync", "%s", text);
            Errors.push_back(text);
        }
    }
    return true;
}

void TEditSession::RunPass() {
    Setup.Output.PumpMessages();
    const int64_t now = ReadPerformanceCounter();
    if (now >= NextWatch) {
        NextWatch = now + ReadPerformanceFrequency() / kWatchesPerSecond;
        // Our own save (the panel's Ctrl+S) is the script the show already plays.
        if (Watch->Changed() && !(Panel && Panel->IsOwnSave())) Request = TRequest::Reload;
    }
    Serve();

    const double time = Setup.Clock.GetTime();
    const bool ended = IsPastTheEnd(time);
    const float delta = OwnDelta ? Forward->DeltaTo(time) : Setup.Clock.GetFrameDelta();
    if (CaptureNow || (!Paused && !ShowFrozen)) {
        if (ended) {
            ClearFrame(); // past the end mark the show draws nothing
            Painted = -1;
        } else {
            RunParts(time, delta);
            OwnDelta = false;
        }
        if (CaptureNow) Frozen->Capture();
        CaptureNow = false;
    } else {
        Frozen->Draw();
    }
    ShowFrozen = false;

    TForm1& form = Setup.Form;
    if (form.Button3.Tag == 1) {
        form.Button3.Tag = 0;
        try {
            Setup.Output.SaveScreenshot(kScreenshotFileName); // the show's frame, without the overlay
        } catch (const EDemoError& error) {
            Log("vellum", "screenshot not written: %s", error.what());
        }
    }
    FillOverlay(FrameMs);
    Overlay->Draw();
    if (Panel) Panel->Draw();
    Setup.Output.Present();

    const int64_t presented = ReadPerformanceCounter();
    FrameMs = FrameMs * 0.9 + Seconds(presented - LastFrame) * 1000.0 * 0.1;
    LastFrame = presented;
    if (form.TrackBar1.Tag == 0) {
        form.TrackBar1.SetPosition(Rounding::HalfEvenToInt32(Setup.Music.GetPosition() / kTrackBarUnit, 0));
    }
    if (!Paused) Setup.Clock.Update();
    UpdateVolume();
    Setup.Output.Sleep(Paused ? kPausedSleepMs : 0);
}

void TEditSession::UpdateVolume() {
    // Past the silence mark the show is silent, as in the normal run; before it (after a jump back) it
    // is heard again.
    const int volume = Setup.Music.GetPosition() > kSilenceMark ? 0 : 100;
    if (volume == Volume) return;
    Volume = volume;
    AudioDevice::SetGlobalVolume(volume);
}

void TEditSession::FillOverlay(double frameMs) {
    std::vector<std::string>& lines = Overlay->Lines;
    size_t count = 0;
    char text[256];
    auto add = [&](const char* line) {
        if (count == lines.size()) lines.emplace_back();
        lines[count++].assign(line); // keeps the string's storage from frame to frame
    };
    if (OverlayShown) {
        char now[32], from[32], to[32];
        FormatTime(now, sizeof now, Setup.Clock.GetTime());
        const long frameTenths = std::lround(frameMs * 10.0);
        std::snprintf(text, sizeof text, "TIME %s S   FRAME %ld,%ld MS%s%s", now, frameTenths / 10,
                      frameTenths % 10, Paused ? "   PAUSED" : "",
                      Panel && !Panel->IsShown() ? "   F2 TIMELINE" : "");
        add(text);
        if (Looping) {
            FormatTime(from, sizeof from, LoopStart);
            FormatTime(to, sizeof to, LoopStop);
            std::snprintf(text, sizeof text, "LOOP %s TO %s", from, to);
            add(text);
        }
        if (Painted == 0) add("NO PART RUNS AT THIS TIME");
        const TSyncDemo& demo = Script->GetDemo();
        const double time = Setup.Clock.GetTime();
        size_t active = 0;
        for (int i = 0; i < static_cast<int>(demo.Parts.size()); ++i)
            active += demo.IsPartActive(i, time);
        // When they do not all fit, the last of the parts' lines says how many more there are.
        const size_t listed = active <= kPartLines ? active : kPartLines - 1;
        size_t done = 0;
        for (int i = 0; i < static_cast<int>(demo.Parts.size()) && done < listed; ++i) {
            if (!demo.IsPartActive(i, time)) continue;
            ++done;
            const TPart& part = demo.Parts[static_cast<size_t>(i)];
            FormatTime(from, sizeof from, part.Start);
            FormatTime(to, sizeof to, part.Stop);
            const TLastSignal& last = LastSignals[static_cast<size_t>(i)];
            char signal[96] = "";
            if (last.Received) {
                char at[32], value[32];
                FormatTime(at, sizeof at, last.Time);
                std::snprintf(value, sizeof value, "%g", static_cast<double>(last.Value));
                std::replace(value, value + std::strlen(value), '.', ',');
                std::snprintf(signal, sizeof signal, "  SIGNAL %s AT %s", value, at);
            }
            std::snprintf(text, sizeof text, "%s %s TO %s%s%s", part.Name.c_str(), from, to, signal,
                          Parts.Find(part.Name) ? "" : "  NOT A PART");
            add(text);
        }
        if (listed < active) {
            char more[64];
            FormatMore(more, sizeof more, active - listed);
            std::snprintf(text, sizeof text, "%s PARTS", more);
            add(text);
        }
    }
    // The script's errors show whether the overlay is up or not, as many as fit on the screen.
    Overlay->FirstErrorLine = count;
    count = LayOutErrors(Errors, ErrorCount, count, lines);
    lines.resize(count);
}
