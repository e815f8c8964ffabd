// The contract every demo part implements, and the record of shared objects handed to them.
#pragma once

#include <cstdint>

class TsgOpengl;
class TsgCanvas;
class TPlatformWindow;

// Shared objects, filled once by the driver before any part's Init.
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
