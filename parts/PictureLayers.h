// The picture layers: screen-filling backgrounds and fronts drawn from TGA pictures, the fading background
// and the white or yellow flash.
#pragma once

#include "contract/DemoClass.h"
#include "engine/Texture.h"

#include <cstdint>
#include <memory>

// "Back1": "bg.tga", faded in by the first signal and out by the second over the signal's value.
class TBG : public TDemoPartClass {
public:
    void Init(TDemoContext& context) override;
    void Signal(float value) override;
    void PaintFrame(bool first, float frameDelta, double time) override;

    std::unique_ptr<TsgTexture> Texture;
    // 0 no signal yet, 1 fade-in requested, 2 fading in, 3 fade-out requested, 4 fading out.
    int32_t FadeState = 0;
    double FadeStart = 0.0;
    float FadeDuration = 0.0f;
};

// "Back2": the opaque picture "bgpic2.tga".
class TBG2 : public TDemoPartClass {
public:
    void Init(TDemoContext& context) override;
    void PaintFrame(bool first, float frameDelta, double time) override;

    std::unique_ptr<TsgTexture> Texture;
};

// "KretsBak": the opaque picture "kretslopp_bak24.tga".
class TBGkrets : public TDemoPartClass {
public:
    void Init(TDemoContext& context) override;
    void PaintFrame(bool first, float frameDelta, double time) override;

    std::unique_ptr<TsgTexture> Texture;
};

// "Front": "bg6.tga" blended over the frame by its own alpha.
class TFront : public TDemoPartClass {
public:
    void Init(TDemoContext& context) override;
    void PaintFrame(bool first, float frameDelta, double time) override;

    std::unique_ptr<TsgTexture> Texture;
};

// "KretsFram": "kretslopp_fram.tga" blended over the frame by its own alpha; a 24-bit picture shows nothing.
class TFront2 : public TDemoPartClass {
public:
    void Init(TDemoContext& context) override;
    void PaintFrame(bool first, float frameDelta, double time) override;

    std::unique_ptr<TsgTexture> Texture;
    bool PictureHasAlpha = true; // else the quad is skipped
};

// "white": a full-screen flash, yellow for signal values above 1000 (lasting value - 1000), else white
// (lasting value), fading out from full opacity.
class TWhiteFront : public TDemoPartClass {
public:
    void Init(TDemoContext& context) override;
    void Signal(float value) override;
    void PaintFrame(bool first, float frameDelta, double time) override;

    int32_t FlashPending = 0;
    double FlashStart = 0.0;
    float FlashDuration = 0.0f;
    int32_t FlashTint = 1; // 1 yellow, 2 white
};
