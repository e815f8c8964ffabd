// The show as the demo, the capture tool and the page start it: the sync script, the device and scene canvas
// on the program's window, the parts made and initialised, and the frame pass that draws them.
#pragma once

#include "contract/DemoClass.h"
#include "contract/PartRegistry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TMp3SyncTokenizer;
class TsgOpengl;
class TsgCanvas;
class TPlatformWindow;
class TFramePass;

using TPartRegistrar = std::function<void(TPartRegistry&)>;

// The pixel-format preference keys, least significant first.
extern const std::vector<uint8_t> kDemoPixelFormatKeys;

// Start-up pieces. A window or rendering context that cannot be made raises EDemoError with the reason
// ("cannot create window: GLX is not supported").
std::unique_ptr<TsgOpengl> CreateDemoDevice(TPlatformWindow& window);
std::unique_ptr<TsgCanvas> CreateSceneCanvas(TPlatformWindow& window);
// Registers the parts and runs every part's Init in registration order.
void CreateAndInitParts(TPartRegistry& registry, const TPartRegistrar& registerParts, TDemoContext& context);

// Everything the show is drawn with. The caller owns it and shuts it down (the device deactivated first);
// a start-up that fails part way leaves what it made here, so the shut-down finds the device as it was.
struct TShow {
    std::unique_ptr<TMp3SyncTokenizer> Sync;
    std::unique_ptr<TsgOpengl> Device;
    std::unique_ptr<TsgCanvas> SceneCanvas;
    TDemoContext Context;
    TPartRegistry Registry; // the pass refers to it: a caller that takes the parts leaves the pass unused
    std::unique_ptr<TFramePass> Pass;

    TShow();
    ~TShow();
};

// What a program does to its window once the device is made and before the scene canvas is fitted to it
// (the demo's display mode and window size); nothing for an offscreen or page window.
using TShowWindowSetUp = std::function<void(TsgOpengl& device)>;

// Loads the sync script (saying so when it defines no parts), makes the device on `window` and makes it
// current, lets `setUpWindow` set the window up, makes the scene canvas and starts it, fills the context,
// makes the parts and the frame pass. Program-ending errors (a missing script or model, no context) raise
// EDemoError.
void StartShow(TShow& show, TPlatformWindow& window, const TPartRegistrar& registerParts,
               const TShowWindowSetUp& setUpWindow = {});
