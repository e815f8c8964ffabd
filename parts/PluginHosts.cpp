// Plug-in hosts: load the library by name, resolve its entry points and forward Init, Signal and
// PaintFrame. No GL state is saved around the library's paint: what it leaves stays for later parts.
#include "parts/PluginHosts.h"

#include "platform/DynamicLibrary.h"

#include <epoxy/gl.h>

#include <cstdio>

TPluginHost::TPluginHost(const std::string& libraryName, const char* paintEntryName, bool usesInit) {
    LibraryHandle = LoadDynamicLibrary(libraryName);
    if (!LibraryHandle) {
        std::fprintf(stderr, "plugin: cannot load %s: %s\n", libraryName.c_str(),
                     DynamicLibraryLastError().c_str());
        return;
    }
    if (usesInit) InitEntry = reinterpret_cast<TInitEntry>(Resolve(libraryName, "dllinit"));
    SignalEntry = reinterpret_cast<TSignalEntry>(Resolve(libraryName, "dllsignal"));
    PaintEntry = reinterpret_cast<TPaintEntry>(Resolve(libraryName, paintEntryName));
}

void* TPluginHost::Resolve(const std::string& libraryName, const char* symbol) {
    void* address = GetLibrarySymbol(LibraryHandle, symbol);
    if (!address) std::fprintf(stderr, "plugin: %s has no entry point %s\n", libraryName.c_str(), symbol);
    return address;
}

void TPluginHost::Signal(float value) {
    TDemoPartClass::Signal(value);
    if (SignalEntry) SignalEntry(value);
}

void TPluginHost::CallInit() {
    if (InitEntry) InitEntry();
}

void TPluginHost::CallPaint(bool first, float frameDelta, double time) {
    if (PaintEntry) PaintEntry(first ? -1 : 0, frameDelta, time);
}

// ---- TVosk1: the effect library "fxPlug" ----

TVosk1::TVosk1() : TVosk1("fxPlug") {}

TVosk1::TVosk1(const std::string& libraryName) : TPluginHost(libraryName, "dllpaintframe", true) {}

void TVosk1::Init(TDemoContext& context) {
    TDemoPartClass::Init(context);
    CallInit();
}

void TVosk1::PaintFrame(bool first, float frameDelta, double time) {
    TDemoPartClass::PaintFrame(first, frameDelta, time);
    glEnable(GL_DEPTH_TEST);
    CallPaint(first, frameDelta, time);
}

// ---- TQuill1 and TQuill2: two effects of the one library "vellum" ----

TQuill1::TQuill1() : TQuill1("vellum") {}

TQuill1::TQuill1(const std::string& libraryName) : TPluginHost(libraryName, "dllpaintframe", true) {}

void TQuill1::Init(TDemoContext& context) {
    TDemoPartClass::Init(context);
    CallInit();
}

void TQuill1::PaintFrame(bool first, float frameDelta, double time) {
    TDemoPartClass::PaintFrame(first, frameDelta, time);
    glDisable(GL_TEXTURE_2D);
    CallPaint(first, frameDelta, time);
}

TQuill2::TQuill2() : TQuill2("vellum") {}

TQuill2::TQuill2(const std::string& libraryName) : TPluginHost(libraryName, "dllpaintripping", false) {}

void TQuill2::PaintFrame(bool first, float frameDelta, double time) {
    TDemoPartClass::PaintFrame(first, frameDelta, time);
    glDisable(GL_TEXTURE_2D);
    CallPaint(first, frameDelta, time);
}
