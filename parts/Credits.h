// The closing credits: one of four fixed text pages over the frame, the page chosen by signals.
#pragma once

#include "contract/DemoClass.h"

#include <cstdint>
#include <memory>

class TsgAnimPrimitive;
class TsgTextCanvas;
class TsgTexture;

class TTest1 : public TDemoPartClass {
public:
    TTest1();
    ~TTest1() override;

    // Creates the text canvas over the scene canvas's window. Also prepares, never to draw them, a
    // sphere-mapped "fejk2.tga" on unit 1, an object-linear "tomato1.tga" on unit 0 and the animated model
    // from "gubbe.myformat" when that file holds one (class code 4); any other model file is skipped.
    void Init(TDemoContext& context) override;
    // The value, rounded to the nearest integer (halves to even), is the page to show.
    void Signal(float value) override;
    void PaintFrame(bool first, float frameDelta, double time) override;

    std::unique_ptr<TsgTextCanvas> TextCanvas;
    TsgCanvas* SceneCanvas = nullptr; // not owned
    int32_t Page = 0;                 // 1 to 4; anything else shows nothing
    std::unique_ptr<TsgAnimPrimitive> Model;
    std::unique_ptr<TsgTexture> ReflectionTexture;
    std::unique_ptr<TsgTexture> SurfaceTexture;
};
