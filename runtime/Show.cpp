// The show's start-up, shared by the demo, the capture tool and the page.
#include "runtime/Show.h"

#include "contract/DemoFacts.h"
#include "engine/Device.h"
#include "engine/PixelFormats.h"
#include "engine/ViewPort.h"
#include "platform/DemoError.h"
#include "platform/Log.h"
#include "platform/OpenGL.h"
#include "platform/Window.h"
#include "runtime/FramePass.h"
#include "sync/SyncLoader.h"

const std::vector<uint8_t> kDemoPixelFormatKeys = {fkStencilBits, fkColorBits, fkAccelerated, fkDepth,
                                                   fkDoubleBuffer};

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

TShow::TShow() = default;
TShow::~TShow() = default;

void StartShow(TShow& show, TPlatformWindow& window, const TPartRegistrar& registerParts,
               const TShowWindowSetUp& setUpWindow) {
    show.Sync = std::make_unique<TMp3SyncTokenizer>(kSyncFileName);
    if (show.Sync->GetDemo().Parts.empty()) {
        Log("sync", "%s defines no parts; nothing will be drawn", kSyncFileName);
    }
    show.Device = CreateDemoDevice(window);
    // The canvas fits itself to the window as it is now.
    if (setUpWindow) setUpWindow(*show.Device);
    show.SceneCanvas = CreateSceneCanvas(window);
    show.SceneCanvas->Action();
    // A new surface holds whatever memory the GL was given for it (freed heap blocks, now that large blocks
    // stay in the heap), and the first frame, at 0, has no part to clear it: start from black.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    show.Context.FormCanvas = &window;
    show.Context.Device = show.Device.get();
    show.Context.SceneCanvas = show.SceneCanvas.get();
    CreateAndInitParts(show.Registry, registerParts, show.Context);
    show.Pass = std::make_unique<TFramePass>(show.Sync->GetDemo(), show.Registry);
}
