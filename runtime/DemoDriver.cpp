// The demo driver.
#include "runtime/DemoDriver.h"

#include "engine/Device.h"
#include "engine/ResChange.h"
#include "engine/Rounding.h"
#include "platform/Audio.h"
#include "platform/DemoError.h"
#include "platform/Log.h"
#include "platform/MessageBox.h"
#include "platform/Timer.h"
#include "platform/Window.h"
#include "runtime/ClockMusicStream.h"
#include "runtime/ShortMusicStream.h"
#include "runtime/EditSession.h"
#include "runtime/Timing.h"
#include "runtime/frmDemo.h"
#include "sync/SyncLoader.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// A run ended by a termination request reports it the platform's way, after the shut-down.
int ExitStatus(int status) {
    return Application::TerminationSignal() != 0 ? Application::TerminationExitStatus() : status;
}
} // namespace

//----------------------------------------------------------------------------------------------------------
// TDemoDriver

TDemoDriver::TDemoDriver(TPartRegistrar registerParts) : RegisterParts(std::move(registerParts)) {}

TDemoDriver::TDemoDriver(TPartRegistrar registerParts, bool editMode)
    : RegisterParts(std::move(registerParts)), EditMode(editMode) {}

TDemoDriver::~TDemoDriver() = default;

int TDemoDriver::Run() {
    RunStart = ReadPerformanceCounter();
    try {
        StartUp();
        Loop();
    } catch (const std::exception& error) {
        Log("vellum", "%s", error.what());
        ShowMessageBox("vellum", error.what());
        ShutDown();
        return ExitStatus(1);
    }
    ShutDown();
    return ExitStatus(0);
}

void TDemoDriver::StartUp() {
    Application::InstallSignalHandlers();
    Form = std::make_unique<TForm1>();

    AudioDevice::Initialize();
    AudioOpen = true;
    AudioDevice::Start();
    MusicStream = AudioDevice::CreateStreamFile(kMusicFileName);

    Clock = std::make_unique<TTiming>();
    // Without playable music the audio layer has said why; the show then plays silently on the clock's
    // counter source, with a stream that reports the clock's time as the music position.
    const bool haveMusic = MusicStream->GetLength() != kInvalidPosition;
    if (!haveMusic) MusicStream = std::make_unique<TClockMusicStream>(*Clock);
    // A cut-off file would stand the show still where it ends.
    if (haveMusic && MusicStream->GetLength() < kEndMark)
        MusicStream = std::make_unique<TShortMusicStream>(std::move(MusicStream));

    Form->TrackBar1.Max = Rounding::HalfEvenToInt32(MusicStream->GetLength() / kTrackBarUnit, 0);
    Application::ProcessMessages();

    Clock->SetCounterMode(!haveMusic);
    Clock->SetStream(MusicStream.get());

    StartShow(Show, Form->GetWindow(), RegisterParts, [this](TsgOpengl& device) {
        device.GetDisplayMode().SetWidth(kScreenWidth);
        device.GetDisplayMode().SetHeight(kScreenHeight);
        device.GetDisplayMode().SetBitsPerPixel(kScreenBitsPerPixel);
        // Editing happens beside an editor: a window among others, on the desktop's own mode.
        if (!EditMode) device.GetDisplayMode().Apply();
        if (EditMode) Form->GetWindow().SetBordered(true);
        Form->GetWindow().SetBounds(0, 0, kScreenWidth, kScreenHeight);
        Application::ShowCursor(EditMode);
    });

    // Warm-up: the device needs a moment before its position moves, and two steps leave the clock with a
    // sane previous reading; the time then starts from 0 whatever played meanwhile.
    MusicStream->Play();
    PlatformSleep(30);
    Clock->Update();
    Clock->Update();
    Clock->ResetTime();
    Form->Show();
}

void TDemoDriver::Loop() {
    // For measurements: VELLUM_FRAMES=N ends the run after N presented frames and reports when the first
    // one was presented.
    const char* frameLimitText = std::getenv("VELLUM_FRAMES");
    FrameLimit = frameLimitText ? std::atol(frameLimitText) : 0;
    if (EditMode) {
        TDemoLoopOutput& output = *this;
        TEditSession session({*Form, *MusicStream, *Clock, Show.Context, RegisterParts, output},
                             std::move(Show.Sync), std::move(Show.Registry));
        while (!Application::Terminated())
            session.RunPass();
        return;
    }
    TDemoLoop loop(*Form, *MusicStream, *Clock, *Show.Pass, *this);
    while (!Application::Terminated())
        loop.RunPass();
}

void TDemoDriver::PumpMessages() {
    Application::ProcessMessages();
}

void TDemoDriver::SaveScreenshot(const std::string& fileName) {
    Show.Device->SaveScreenshot(fileName);
}

void TDemoDriver::Present() {
    if (PresentObserver) PresentObserver(Clock->GetTime());
    Show.Device->Present();
    if (FrameLimit <= 0) return;
    if (++Presented == 1) {
        const double ms = (ReadPerformanceCounter() - RunStart) * 1000.0 / ReadPerformanceFrequency();
        Log("vellum", "first frame presented %.1f ms after start", ms);
    }
    if (Presented >= FrameLimit) Application::Terminate();
}

void TDemoDriver::Sleep(unsigned milliseconds) {
    PlatformSleep(milliseconds);
}

void TDemoDriver::SilenceAll() {
    AudioDevice::SetGlobalVolume(0);
}

void TDemoDriver::ShutDown() {
    if (Show.Device) {
        Show.Device->Deactivate();
        Show.Device.reset(); // restores the desktop's display mode
    }
    if (AudioOpen) {
        AudioDevice::Stop();
        AudioDevice::Free();
        AudioOpen = false;
    }
    Form.reset();
}
