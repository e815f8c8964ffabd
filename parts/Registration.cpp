// The twelve demo parts under the keys the sync script names, in registration order.
#include "parts/Registration.h"

#include "contract/PartRegistry.h"

#include <memory>

// Part headers (each part's author adds the include here).
#include "parts/Credits.h"
#include "parts/Grid.h"
#include "parts/PictureLayers.h"
#include "parts/PluginHosts.h"
#include "parts/Speaker.h"

void RegisterDemoParts(TPartRegistry& registry) {
    (void)registry;
    // Each line is enabled when its class exists; the order is the registration order.
    registry.Add("m8x8", std::make_unique<T8x8>());
    registry.Add("Back1", std::make_unique<TBG>());
    registry.Add("Front", std::make_unique<TFront>());
    registry.Add("Back2", std::make_unique<TBG2>());
    registry.Add("Speaker", std::make_unique<TBass>());
    registry.Add("weffo", std::make_unique<TTest1>());
    registry.Add("Vosk1", std::make_unique<TVosk1>());
    registry.Add("KretsBak", std::make_unique<TBGkrets>());
    registry.Add("KretsFram", std::make_unique<TFront2>());
    registry.Add("white", std::make_unique<TWhiteFront>());
    registry.Add("Quill1", std::make_unique<TQuill1>());
    registry.Add("Quill2", std::make_unique<TQuill2>());
}
