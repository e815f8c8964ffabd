// The twelve demo parts under the keys the sync script names, in registration order.
#include "parts/Registration.h"

#include "contract/DemoFacts.h"
#include "contract/PartRegistry.h"

#include <memory>
#include <utility>

#include "parts/Credits.h"
#include "parts/Grid.h"
#include "parts/PictureLayers.h"
#include "parts/PluginHosts.h"
#include "parts/Speaker.h"

void RegisterDemoParts(TPartRegistry& registry) {
    // In the order of the key table.
    std::unique_ptr<TDemoPartClass> parts[] = {
        std::make_unique<T8x8>(),          // m8x8
        std::make_unique<TBG>(),           // Back1
        std::make_unique<TFront>(),        // Front
        std::make_unique<TBG2>(),          // Back2
        std::make_unique<TBass>(),         // Speaker
        std::make_unique<TTest1>(),        // weffo
        std::make_unique<TVosk1>(),        // Vosk1
        std::make_unique<TBGkrets>(),      // KretsBak
        std::make_unique<TFront2>(),       // KretsFram
        std::make_unique<TWhiteFront>(),   // white
        std::make_unique<TQuill1>(),       // Quill1
        std::make_unique<TQuill2>(),       // Quill2
    };
    static_assert(sizeof parts / sizeof parts[0] == kPartKeyCount, "one part per key");
    for (int i = 0; i < kPartKeyCount; ++i) registry.Add(kPartKeys[i], std::move(parts[i]));
}
