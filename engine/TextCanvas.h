// The text canvas: white lines of text over the frame, drawn with the built-in 39-glyph font picture
// from the top-left corner downwards, scaled as a whole.
#pragma once

#include "engine/ViewPort.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TsgTexture;

// Where a character lies in the font picture and how large it is drawn (projection units).
struct TsgGlyph {
    float TexBottom = 0.0f;
    float TexLeft = 0.0f;
    float TexTop = 0.0f;
    float TexRight = 0.0f;
    int32_t Width = 0;
    int32_t Height = 0;
};

class TsgTextCanvas : public TsgCanvas {
public:
    // Needs a current rendering context: uploads the font picture.
    explicit TsgTextCanvas(int32_t tag = 0);
    ~TsgTextCanvas() override;

    // Draws every line; leaves attributes and both matrices as it found them, the texture matrix of unit 0
    // reset. Visits no children.
    bool Action() override;

    // A scale of 2 draws every glyph twice as large. A scale of 0 or less, or one that is not finite,
    // draws nothing.
    void SetScale(float value) { Scale = value; }
    float GetScale() const { return Scale; }
    const TsgGlyph& GetGlyph(unsigned char c) const { return Glyphs[c]; }
    TsgTexture* GetFontTexture() const { return FontTexture.get(); }

    std::vector<std::string> Lines; // used directly: cleared and appended to by the user

private:
    void BuildGlyphTable();

    std::unique_ptr<TsgTexture> FontTexture;
    std::array<TsgGlyph, 256> Glyphs{};
    float Scale = 1.0f;
};
