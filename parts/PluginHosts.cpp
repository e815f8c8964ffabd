// Plug-in hosts: load the library by name, resolve its entry points and forward Init, Signal and
// PaintFrame, on the terms of plugins/PluginAbi.h (the host saves no GL state and clears nothing).
#include "parts/PluginHosts.h"

#include "contract/DemoFacts.h"

#include "platform/DynamicLibrary.h"
#include "platform/Log.h"

#include "platform/OpenGL.h"

// Binding happens once, here: the entry points found are kept as pointers, and Signal, CallInit
// and CallPaint test theirs for null before each call. The paint name is kept as a bare pointer,
// not copied, so it must outlive the host.
TPluginHost::TPluginHost(const std::string& libraryName, const char* paintEntryName, bool usesInit)
    : Library(libraryName), PaintEntryName(paintEntryName) {
    LibraryHandle = LoadDynamicLibrary(libraryName);
    if (!LibraryHandle) {
        Log("plugin", "cannot load %s: %s", libraryName.c_str(), DynamicLibraryLastError().c_str());
        // The entry pointers stay null, so the part remains usable and its library calls do
        // nothing.
        return;
    }
    if (usesInit) InitEntry = reinterpret_cast<plugin_init_fn>(Resolve(libraryName, PLUGIN_INIT_NAME));
    SignalEntry = reinterpret_cast<plugin_signal_fn>(Resolve(libraryName, PLUGIN_SIGNAL_NAME));
    PaintEntry = reinterpret_cast<plugin_paint_fn>(Resolve(libraryName, paintEntryName));
}

void* TPluginHost::Resolve(const std::string& libraryName, const char* symbol) {
    void* address = GetLibrarySymbol(LibraryHandle, symbol);
    if (!address) Log("plugin", "%s has no entry point %s", libraryName.c_str(), symbol);
    return address;
}

void TPluginHost::Signal(float value) {
    TDemoPartClass::Signal(value);
    if (!SignalEntry) return;
    // A named local, so it lives until the library returns; an unnamed temporary would be gone
    // before the call.
    const TLibraryCall call(Library.c_str(), PLUGIN_SIGNAL_NAME);
    SignalEntry(value);
}

void TPluginHost::CallInit() {
    if (!InitEntry) return;
    const TLibraryCall call(Library.c_str(), PLUGIN_INIT_NAME);
    InitEntry();
}

void TPluginHost::CallPaint(bool first, float frameDelta, double time) {
    if (!PaintEntry) return;
    const TLibraryCall call(Library.c_str(), PaintEntryName);
    // The bool becomes the library's own flag value here; the time step and demo time pass through
    // unchanged.
    PaintEntry(first ? PLUGIN_FIRST_IN_FRAME : PLUGIN_NOT_FIRST, frameDelta, time);
}

// ---- TVosk1: the effect library "fxPlug" ----

TVosk1::TVosk1() : TVosk1(kFxPlugLibraryName) {}

TVosk1::TVosk1(const std::string& libraryName) : TPluginHost(libraryName, PLUGIN_PAINT_NAME, true) {}

void TVosk1::Init(TDemoContext& context) {
    TDemoPartClass::Init(context);
    CallInit();
}

void TVosk1::PaintFrame(bool first, float frameDelta, double time) {
    TDemoPartClass::PaintFrame(first, frameDelta, time);
    // Set before the library paints and not restored afterwards, so later parts can inherit it.
    glEnable(GL_DEPTH_TEST);
    CallPaint(first, frameDelta, time);
}

// ---- TQuill1 and TQuill2: two effects of the one library "vellum" ----

TQuill1::TQuill1() : TQuill1(kQuillLibraryName) {}

TQuill1::TQuill1(const std::string& libraryName) : TPluginHost(libraryName, PLUGIN_PAINT_NAME, true) {}

void TQuill1::Init(TDemoContext& context) {
    TDemoPartClass::Init(context);
    CallInit();
}

void TQuill1::PaintFrame(bool first, float frameDelta, double time) {
    TDemoPartClass::PaintFrame(first, frameDelta, time);
    // An earlier part may have left texturing on, and the host is what turns it off before the
    // library draws.
    glDisable(GL_TEXTURE_2D);
    CallPaint(first, frameDelta, time);
}

TQuill2::TQuill2() : TQuill2(kQuillLibraryName) {}

// With false, InitEntry stays null. Registration puts TQuill1 first, so its Init has run by the
// time this one paints. Both hosts resolve the same signal entry, so a signal to either part
// reaches the same library function.
TQuill2::TQuill2(const std::string& libraryName)
    : TPluginHost(libraryName, PLUGIN_PAINT_RIPPING_NAME, false) {}

void TQuill2::PaintFrame(bool first, float frameDelta, double time) {
    TDemoPartClass::PaintFrame(first, frameDelta, time);
    glDisable(GL_TEXTURE_2D);
    CallPaint(first, frameDelta, time);
}
