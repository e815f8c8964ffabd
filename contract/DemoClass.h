// The contract every demo part implements, and the record of shared objects handed to them.
#pragma once

#include <cstdint>

class TsgOpengl;
class TsgCanvas;
class TPlatformWindow;

// Shared objects, filled once by the driver before any part's Init. The record the parts are written against
// has six pointer-sized slots in this order, and it keeps all six: Spare1, Spare2 and Spare5 are slots no one
// fills (always null) or reads, kept so the record's shape stays the one every part expects.
struct TDemoContext {
    void* Spare1 = nullptr;
    void* Spare2 = nullptr;
    TPlatformWindow* FormCanvas = nullptr; // the drawing surface of the control form
    TsgOpengl* Device = nullptr;
    void* Spare5 = nullptr;
    TsgCanvas* SceneCanvas = nullptr;
};

class TDemoPartClass {
public:
    TDemoPartClass() = default;
    virtual ~TDemoPartClass() = default;
    TDemoPartClass(const TDemoPartClass&) = delete;
    TDemoPartClass& operator=(const TDemoPartClass&) = delete;

    // The operations in the order the part interface lists them. Only Init, Signal and PaintFrame are called;
    // QueryHook, HookA/B/C and TimedHook have no caller and do nothing, kept so that the interface a part
    // overrides is the whole one (a part may override any of them without the base changing).
    virtual int32_t QueryHook() { return 0; }
    virtual void Init(TDemoContext& context);
    virtual void HookA() {}
    virtual void HookB() {}
    virtual void HookC() {}
    virtual void Signal(float value);
    virtual void TimedHook() {}
    virtual void PaintFrame(bool first, float frameDelta, double time);

    float LastSignal = 0.0f;
    TDemoContext Context;
    TDemoContext* SharedContext = nullptr;
    double Elapsed = 0.0;
    // 0 means "not painted yet", so a first paint at time 0 is captured again at the next paint.
    double StartTime = 0.0;
};
