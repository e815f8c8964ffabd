// The parts whose effects live in plug-in libraries: TVosk1 hosts "fxPlug", TQuill1 and TQuill2 share
// the outside library "vellum". Each loads its library at construction and forwards its calls.
#pragma once

#include "contract/DemoClass.h"
#include "plugins/PluginAbi.h"

#include <string>

// Binds a library's entry points by name. A library that cannot be loaded or a missing entry point that the
// host uses is reported once, at construction, and the calls that need it are skipped.
class TPluginHost : public TDemoPartClass {
public:
    void Signal(float value) override;

    std::string Library;           // the name it was loaded by, for a crash report
    void* LibraryHandle = nullptr; // never unloaded
    plugin_init_fn InitEntry = nullptr;
    plugin_signal_fn SignalEntry = nullptr;
    plugin_paint_fn PaintEntry = nullptr;

protected:
    // A host whose Init does not call "dllinit" passes usesInit false: it neither resolves nor reports it.
    TPluginHost(const std::string& libraryName, const char* paintEntryName, bool usesInit);

    void CallInit();
    // The library's clear-on-first flag: PLUGIN_FIRST_IN_FRAME for the first part of the frame.
    void CallPaint(bool first, float frameDelta, double time);

private:
    void* Resolve(const std::string& libraryName, const char* symbol);

    const char* PaintEntryName;
};

class TVosk1 : public TPluginHost {
public:
    TVosk1();
    void Init(TDemoContext& context) override;
    void PaintFrame(bool first, float frameDelta, double time) override;

protected:
    explicit TVosk1(const std::string& libraryName);
};

class TQuill1 : public TPluginHost {
public:
    TQuill1();
    void Init(TDemoContext& context) override;
    void PaintFrame(bool first, float frameDelta, double time) override;

protected:
    explicit TQuill1(const std::string& libraryName);
};

// Shares TQuill1's library instance and relies on TQuill1's Init having initialised it.
class TQuill2 : public TPluginHost {
public:
    TQuill2();
    void PaintFrame(bool first, float frameDelta, double time) override;

protected:
    explicit TQuill2(const std::string& libraryName);
};
