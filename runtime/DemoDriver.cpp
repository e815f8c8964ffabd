// The demo driver.
#include "runtime/DemoDriver.h"

#include "engine/Device.h"
#include "engine/PixelFormats.h"
#include "engine/ResChange.h"
#include "engine/Rounding.h"
#include "engine/ViewPort.h"
#include "platform/Audio.h"
#include "platform/DemoError.h"
#include "platform/Log.h"
#include "platform/MessageBox.h"
#include "platform/Timer.h"
#include "platform/Window.h"
#include "runtime/ClockMusicStream.h"
#include "runtime/EditSession.h"
#include "runtime/FramePass.h"
#include "runtime/Timing.h"
#include "runtime/frmDemo.h"
#include "sync/SyncLoader.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

const std::vector<uint8_t> kDemoPixelFormatKeys = {fkStencilBits, fkColorBits, fkAccelerated, fkDepth,
                                                   fkDoubleBuffer};

namespace {

// A run ended by a termination request reports it the platform's way, after the shut-down.
int ExitStatus(int status) {
    return Application::TerminationSignal() != 0 ? Application::TerminationExitStatus() : status;
}
} // namespace

std::unique_ptr<TsgOpengl> CreateDemoDevice(TPlatformWindow& window) {
    auto device = std::make_unique<TsgOpengl>();
    device->Initialize(window, kDemoPixelFormatKeys);
    // Every later GL and GLU call would go nowhere, or crash: the run ends here, saying why.
    if (!device->HasContext()) throw EDemoError(device->GetContextError());
    device->Activate();
    return device;
}

std::unique_ptr<TsgCanvas> CreateSceneCanvas(TPlatformWindow& window) {
    auto canvas = std::make_unique<TsgCanvas>();
    canvas->SetCanvas(&window);
    canvas->SetNear(10.0f);
    canvas->SetFar(10000.0f);
    canvas->SetFieldOfView(40.0f);
    canvas->SetDepthTest(true);
    canvas->FitToWindow();
    canvas->SetRect({0, 0, kScreenWidth, kScreenHeight});
    return canvas;
}

void CreateAndInitParts(TPartRegistry& registry, const TPartRegistrar& registerParts, TDemoContext& context) {
    if (registerParts) registerParts(registry);
    for (int i = 0; i < registry.Count(); ++i)
        registry.GetPart(i)->Init(context);
}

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

    SyncLoader = std::make_unique<TMp3SyncTokenizer>(kSyncFileName);
    const TSyncDemo& demo = SyncLoader->GetDemo();
    if (demo.Parts.empty()) {
        Log("sync", "%s defines no parts; nothing will be drawn", kSyncFileName);
    }

    Clock = std::make_unique<TTiming>();
    // Without playable music the audio layer has said why; the show then plays silently on the clock's
    // counter source, with a stream that reports the clock's time as the music position.
    const bool haveMusic = MusicStream->GetLength() != kInvalidPosition;
    if (!haveMusic) MusicStream = std::make_unique<TClockMusicStream>(*Clock);

    Form->TrackBar1.Max = Rounding::HalfEvenToInt32(MusicStream->GetLength() / kTrackBarUnit, 0);
    Application::ProcessMessages();

    Clock->SetCounterMode(!haveMusic);
    Clock->SetStream(MusicStream.get());

    Device = CreateDemoDevice(Form->GetWindow());
    Device->GetDisplayMode().SetWidth(kScreenWidth);
    Device->GetDisplayMode().SetHeight(kScreenHeight);
    Device->GetDisplayMode().SetBitsPerPixel(kScreenBitsPerPixel);
    // Editing happens beside an editor: a window among others, on the desktop's own mode.
    if (!EditMode) Device->GetDisplayMode().Apply();
    if (EditMode) Form->GetWindow().SetBordered(true);
    Form->GetWindow().SetBounds(0, 0, kScreenWidth, kScreenHeight);

    SceneCanvas = CreateSceneCanvas(Form->GetWindow());
    Application::ShowCursor(EditMode);
    SceneCanvas->Action();

    Context.FormCanvas = &Form->GetWindow();
    Context.Device = Device.get();
    Context.SceneCanvas = SceneCanvas.get();
    CreateAndInitParts(PartRegistry, RegisterParts, Context);
    FramePass = std::make_unique<TFramePass>(demo, PartRegistry);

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
        TEditSession session({*Form, *MusicStream, *Clock, Context, RegisterParts, output},
                             std::move(SyncLoader), std::move(PartRegistry));
        while (!Application::Terminated())
            session.RunPass();
        return;
    }
    TDemoLoop loop(*Form, *MusicStream, *Clock, *FramePass, *this);
    while (!Application::Terminated())
        loop.RunPass();
}

void TDemoDriver::PumpMessages() {
    Application::ProcessMessages();
}

void TDemoDriver::SaveScreenshot(const std::string& fileName) {
    Device->SaveScreenshot(fileName);
}

void TDemoDriver::Present() {
    if (PresentObserver) PresentObserver(Clock->GetTime());
    Device->Present();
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
    if (Device) {
        Device->Deactivate();
        Device.reset(); // restores the desktop's display mode
    }
    if (AudioOpen) {
        AudioDevice::Stop();
        AudioDevice::Free();
        AudioOpen = false;
    }
    Form.reset();
}
