// The speaker part: a lit model that sways with the demo time and shakes towards the viewer on signals.
#pragma once

#include "contract/DemoClass.h"

#include <cstdint>
#include <memory>

class TsgPrimitive;

class TBass : public TDemoPartClass {
public:
    TBass();
    ~TBass() override;

    // Loads "gubbe.myformat"; a missing file raises EDemoError ("Cannot open file gubbe.myformat").
    // The base Init is deliberately not called: this part keeps only the scene canvas.
    void Init(TDemoContext& context) override;
    // The value is the new shake amplitude, replacing what is left of the last one.
    void Signal(float value) override;
    void PaintFrame(bool first, float frameDelta, double time) override;

    std::unique_ptr<TsgPrimitive> Model;
    float Punch = 0.0f;
    int32_t PunchSign = 0;
    TsgCanvas* SceneCanvas = nullptr; // not owned
};
