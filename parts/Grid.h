// The grid effect: a screen-filling plane in perspective, its texture coordinates recomputed on the CPU
// every frame from the demo time, mirrored above and below the horizon.
#pragma once

#include "contract/DemoClass.h"

#include <cstdint>
#include <memory>

class TsgPrimitive;
class TsgTexture;

class T8x8 : public TDemoPartClass {
public:
    T8x8();
    ~T8x8() override;

    void Init(TDemoContext& context) override;
    // Signals have no effect on the grid.
    void Signal(float value) override;
    void PaintFrame(bool first, float frameDelta, double time) override;

    // Writes the texture coordinates of every vertex for `time`; needs no GL.
    void UpdateTexCoords(double time);

    std::unique_ptr<TsgPrimitive> Grid;
    std::unique_ptr<TsgTexture> Texture;
    int32_t Columns = 0;
    int32_t Rows = 0;
};
