// The demo driver.
#include "DemoDriver.h"

#include "FramePass.h"
#include "Timing.h"
#include "frmDemo.h"

#include "engine/Device.h"
#include "engine/PixelFormats.h"
#include "engine/ResChange.h"
#include "engine/ViewPort.h"
#include "platform/Audio.h"
#include "platform/DemoError.h"
#include "platform/DisplayMode.h"
#include "platform/MessageBox.h"
#include "platform/Timer.h"
#include "platform/Window.h"
#include "sync/SyncLoader.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

const char* const kMusicFileName = "Mona Vesper - Paper Kite - CD Version.mp3";
const char* const kSyncFileName = "sync.nsk";
// The original wrote "c:\bmp1.bmp"; here it lands in the working directory.
const char* const kScreenshotFileName = "bmp1.bmp";
const std::vector<uint8_t> kDemoPixelFormatKeys = {fkStencilBits, fkColorBits, fkAccelerated, fkDepth,
                                                   fkDoubleBuffer};

namespace {
// The track bar's unit: 100000 bytes of decoded music (about 0.567 s).
constexpr double kTrackBarUnit = 100000.0;

int RoundToInt(double value) {
    return static_cast<int>(std::nearbyint(value));
}

// A run ended by SIGINT or SIGTERM reports it the shell's way (128 + signal number), after the shut-down.
int ExitStatus(int status) {
    const int number = Application::TerminationSignal();
    return number != 0 ? 128 + number : status;
}
} // namespace

std::unique_ptr<TsgOpengl> CreateDemoDevice(TPlatformWindow& window) {
    auto device = std::make_unique<TsgOpengl>();
    device->Initialize(window, kDemoPixelFormatKeys);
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
    canvas->SetRect({0, 0, 800, 600});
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

TDemoDriver::~TDemoDriver() = default;

int TDemoDriver::Run() {
    RunStart = QueryPerformanceCounter();
    try {
        StartUp();
        Loop();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "vellum: %s\n", error.what());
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
    if (demo.Channels.empty() && demo.Parts.empty()) {
        std::fprintf(stderr, "sync: %s defines no channels and no parts\n", kSyncFileName);
    }

    Form->TrackBar1.Max = RoundToInt(MusicStream->GetLength() / kTrackBarUnit);
    Application::ProcessMessages();

    Clock = std::make_unique<TTiming>();
    Clock->SetCounterMode(false);
    Clock->SetStream(MusicStream.get());

    Device = CreateDemoDevice(Form->GetWindow());
    SetDisplayModeWindow(&Form->GetWindow());
    Device->GetDisplayMode().SetWidth(800);
    Device->GetDisplayMode().SetHeight(600);
    Device->GetDisplayMode().SetBitsPerPixel(32);
    Device->GetDisplayMode().Apply();
    Form->GetWindow().SetBounds(0, 0, 800, 600);

    SceneCanvas = CreateSceneCanvas(Form->GetWindow());
    Application::ShowCursor(false);
    SceneCanvas->Action();

    Context.FormCanvas = &Form->GetWindow();
    Context.Device = Device.get();
    Context.SceneCanvas = SceneCanvas.get();
    CreateAndInitParts(PartRegistry, RegisterParts, Context);

    MusicStream->Play();
    PlatformSleep(30);
    Clock->Update();
    Clock->Update();
    Clock->ResetTime();
    Form->Show();
}

void TDemoDriver::Loop() {
    const TSyncDemo& demo = SyncLoader->GetDemo();
    // For measurements: VELLUM_FRAMES=N ends the run after N presented frames and reports when the first
    // one was presented.
    const char* frameLimitText = std::getenv("VELLUM_FRAMES");
    const long frameLimit = frameLimitText ? std::atol(frameLimitText) : 0;
    long presented = 0;
    while (!Application::Terminated()) {
        Application::ProcessMessages();
        DemoFramePass(demo, PartRegistry, Clock->GetTime(), Clock->GetFrameDelta());

        if (Form->Button3.Tag == 1) {
            Device->SaveScreenshot(kScreenshotFileName);
            Form->Button3.Tag = 0;
        }
        if (Form->TrackBar1.Tag == 0) {
            Form->TrackBar1.SetPosition(RoundToInt(MusicStream->GetPosition() / kTrackBarUnit));
        }
        if (Form->TrackBar1.Tag == 1) {
            Form->TrackBar1.Tag = 0;
            MusicStream->SetPosition(static_cast<uint32_t>(Form->TrackBar1.GetPosition() * kTrackBarUnit));
        }
        Device->Present();
        if (frameLimit > 0) {
            if (++presented == 1) {
                const double ms =
                    (QueryPerformanceCounter() - RunStart) * 1000.0 / QueryPerformanceFrequency();
                std::fprintf(stderr, "vellum: first frame presented %.1f ms after start\n", ms);
            }
            if (presented >= frameLimit) Application::Terminate();
        }
        Clock->Update();
        PlatformSleep(0);
        if (MusicStream->GetPosition() > kSilenceMark) AudioDevice::SetGlobalVolume(0);
        if (MusicStream->GetPosition() > kEndMark) {
            // The music has ended: keep the window alive, draw nothing, until the user leaves.
            while (!Application::Terminated()) {
                Application::ProcessMessages();
                PlatformSleep(10);
            }
        }
    }
}

void TDemoDriver::ShutDown() {
    if (Device) {
        Device->Deactivate();
        Device.reset(); // restores the desktop's display mode
    }
    SetDisplayModeWindow(nullptr);
    if (AudioOpen) {
        AudioDevice::Stop();
        AudioDevice::Free();
        AudioOpen = false;
    }
    Form.reset();
}
