// The demo program: start-up, the frame loop locked to the music, shut-down.
#pragma once

#include "contract/DemoFacts.h"
#include "runtime/DemoLoop.h"
#include "runtime/Show.h"

#include <cstdint>
#include <memory>

class TForm1;
class TMusicStream;
class TTiming;

class TDemoDriver : private TDemoLoopOutput {
public:
    explicit TDemoDriver(TPartRegistrar registerParts);
    // The edit mode (vellum_2 --edit): windowed, the cursor shown, the script reloaded when it changes.
    TDemoDriver(TPartRegistrar registerParts, bool editMode);
    ~TDemoDriver();

    // The whole run. Returns the process exit code: 0 after Escape, 1 after a program-ending error
    // (reported on stderr and in a message box, with the shut-down done), the platform's status for a run
    // ended by a termination request when one ended it (on Linux 128 + the signal number: 130, 143, 129 for
    // SIGINT, SIGTERM, SIGHUP), also while a message box was up.
    int Run();
    // Called as each frame is handed over to be shown, with the time (centiseconds) it was drawn for.
    void SetPresentObserver(std::function<void(double time)> observer) {
        PresentObserver = std::move(observer);
    }

private:
    void StartUp();
    void Loop();
    void ShutDown();

    // TDemoLoopOutput
    void PumpMessages() override;
    void SaveScreenshot(const std::string& fileName) override;
    void Present() override;
    void Sleep(unsigned milliseconds) override;
    void SilenceAll() override;

    TPartRegistrar RegisterParts;
    bool EditMode = false;
    int64_t RunStart = 0; // counter reading when Run began
    long FrameLimit = 0;  // VELLUM_FRAMES: end after this many presented frames (0: no limit)
    long Presented = 0;
    std::function<void(double time)> PresentObserver;
    std::unique_ptr<TForm1> Form;
    bool AudioOpen = false;
    std::unique_ptr<TMusicStream> MusicStream;
    std::unique_ptr<TTiming> Clock;
    TShow Show;
};
