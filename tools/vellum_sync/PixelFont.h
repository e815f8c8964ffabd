// A 5 x 7 pixel font with descenders for the pictures the tools draw on the CPU: printable ASCII, any other
// byte a box.
#pragma once

namespace PixelFont {
constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 9; // capitals are 7 high, descenders go below
// From one glyph's left edge to the next.
constexpr int kAdvance = 6;

// Whether the glyph of `ch` has its pixel at column 0..4 (left to right), row 0..8 (top to bottom) set.
bool IsSet(unsigned char ch, int column, int row);
} // namespace PixelFont
