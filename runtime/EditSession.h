// vellum_2 --edit: the demo maker's loop. The show plays as in the normal run, and the script is taken
// again whenever it changes on disk; keys pause, move and loop the show; an overlay tells what runs.
// After every jump and reload the parts are brought to the time by fast-forward, so what shows is what a
// straight run shows there.
#pragma once

#include "contract/PartRegistry.h"
#include "panel/EditPanel.h"
#include "runtime/DemoDriver.h"
#include "runtime/FramePass.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

class TForm1;
class TMusicStream;
class TTiming;
class TMp3SyncTokenizer;
class TFastForward;
class TFileWatch;
class TEditOverlay;
class TFrozenFrame;

class TEditSession : private TFramePassObserver, private TEditPanelHost {
public:
    // What the driver made at start-up and keeps; all of it outlives the session.
    struct TSetup {
        TForm1& Form;
        TMusicStream& Music;
        TTiming& Clock;
        TDemoContext& Context;
        TPartRegistrar Registrar;
        TDemoLoopOutput& Output;
    };
    // Takes over the script and the parts the driver started with (made and initialised, the music playing
    // from 0). Needs the rendering context current.
    TEditSession(const TSetup& setup, std::unique_ptr<TMp3SyncTokenizer> script, TPartRegistry parts);
    ~TEditSession();

    // One pass: messages and keys, the script's file, the parts' frame (or the held frame while paused),
    // the overlay, presenting, the clock.
    void RunPass();
    // What the overlay shows, for tests.
    const TEditOverlay& GetOverlay() const { return *Overlay; }
    // What the timeline panel talks to, for tests that edit as it does.
    TEditPanelHost& GetPanelHost() { return *this; }

private:
    enum class TRequest { None, Jump, Reload };

    void OnKey(int key);
    void JumpBy(double centiseconds);
    void RequestJump(double time);
    void JumpToPartStart(int direction);
    void ToggleLoop();
    void TogglePause();

    void Serve();
    // What is heard now, in centiseconds (the clock's own time without music).
    double HeardTime();
    // The clock at `time` after the parts were brought there; the next frame's delta is theirs.
    void SettleClock(double time);
    void JumpTo(double time, bool reset);
    // The script from its file, or (fromPanel) the panel's text: taken when the lint finds no errors.
    void Reload();
    // A look (the panel's preview) is taken the same way, without a word on stderr.
    void TakeScript(std::string text, bool fromPanel, bool look = false);
    void ResetParts();
    // The parts of the flagged script parts made anew and brought to where the others are; the pass goes on
    // over the script now taken.
    void RestartTouchedParts(const std::vector<uint8_t>& touched);
    void RunParts(double time, float frameDelta);
    void UpdateVolume();
    void FillOverlay(double frameMs);

    // TEditPanelHost
    double PanelTime() override;
    void PanelSeek(double time) override;
    void PanelTakeScript(const std::string& text) override;
    void PanelPreviewScript(const std::string& text) override;

    // TFramePassObserver
    void SignalDelivered(int part, float value, double dotTime) override;
    bool ChannelOutOfRange(int part, int32_t number) override;

    TSetup Setup;
    std::unique_ptr<TMp3SyncTokenizer> Script;
    TPartRegistry Parts;
    std::unique_ptr<TFramePass> Pass;
    std::unique_ptr<TFastForward> Forward;
    std::unique_ptr<TFileWatch> Watch;
    std::unique_ptr<TEditOverlay> Overlay;
    std::unique_ptr<TFrozenFrame> Frozen;
    std::unique_ptr<TEditPanel> Panel; // none in a build without it
    std::string PanelText;             // the panel's script, waiting for the next pass to take it
    bool PanelTextWaiting = false;
    std::string LookText; // the panel's latest preview, waiting for its turn
    bool LookWaiting = false;
    int64_t NextLook = 0; // counter reading from which a preview may be taken

    bool Paused = false;
    bool OverlayShown = true;
    bool Looping = false;
    double LoopStart = 0.0, LoopStop = 0.0;
    TRequest Request = TRequest::None;
    double RequestTime = 0.0;
    bool OwnDelta = false;   // the next frame's delta is the parts' own, not the clock's (after a jump)
    bool CaptureNow = false; // this pass draws the parts and holds the frame (pausing, or a jump paused)
    bool ShowFrozen = false; // this pass shows the held frame once more (resuming)
    int Volume = 100;
    int64_t NextWatch = 0; // counter reading of the next look at the script's file
    int64_t LastFrame = 0; // counter reading at the previous present
    double FrameMs = 0.0;  // smoothed time between presents

    struct TLastSignal {
        bool Received = false;
        float Value = 0.0f;
        double Time = 0.0;
    };
    std::vector<TLastSignal> LastSignals; // per script part
    // The script's lint errors and the faults met while it plays: the first few, and how many in all.
    std::vector<std::string> Errors;
    size_t ErrorCount = 0;
    std::set<std::pair<int, int32_t>> Faults; // channels skipped, once each
    int Painted = -1;                         // parts that painted the frame shown; -1 past the end mark
};
