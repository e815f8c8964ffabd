// The plug-in libraries linked into the page, under the names the hosts load them by. Their entry points
// carry each library's prefix in this build (plugins/CMakeLists.txt), since both export the same names.
#include "platform/web/WebPage.h"
#include "plugins/PluginAbi.h"

extern "C" {
plugin_init_entry fxplug_dllinit;
plugin_signal_entry fxplug_dllsignal;
plugin_paint_entry fxplug_dllpaintframe;
plugin_init_entry vellum_dllinit;
plugin_signal_entry vellum_dllsignal;
plugin_paint_entry vellum_dllpaintframe;
plugin_paint_entry vellum_dllpaintripping;
}

namespace {

template <typename T> void* Address(T* function) {
    return reinterpret_cast<void*>(function);
}

const TLinkedSymbol kFxPlug[] = {{"dllinit", Address(fxplug_dllinit)},
                                 {"dllsignal", Address(fxplug_dllsignal)},
                                 {"dllpaintframe", Address(fxplug_dllpaintframe)},
                                 {nullptr, nullptr}};
const TLinkedSymbol kVellum[] = {{"dllinit", Address(vellum_dllinit)},
                                 {"dllsignal", Address(vellum_dllsignal)},
                                 {"dllpaintframe", Address(vellum_dllpaintframe)},
                                 {"dllpaintripping", Address(vellum_dllpaintripping)},
                                 {nullptr, nullptr}};

} // namespace

const TLinkedLibrary kLinkedLibraries[] = {{"fxplug", kFxPlug}, {"vellum", kVellum}};
const int kLinkedLibraryCount = 2;
