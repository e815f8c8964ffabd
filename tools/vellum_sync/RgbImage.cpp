// Clipped boxes and pixel-font text on an RGB picture.
#include "tools/vellum_sync/RgbImage.h"

#include "tools/vellum_sync/PixelFont.h"

#include <algorithm>

// Holds the picture as one row-major buffer, three bytes per pixel, and draws by overwriting.
// FillRect is the only method that writes colours: the background, frames and every font pixel go
// through it, so its clipping serves them all. Negative sizes become zero.
TRgbImage::TRgbImage(int width, int height, TRgb background)
    : Width(std::max(width, 0)), Height(std::max(height, 0)) {
    Pixels.resize(size_t(Width) * size_t(Height) * 3);
    FillRect(0, 0, Width, Height, background);
}

void TRgbImage::FillRect(int x, int y, int width, int height, TRgb colour) {
    // Clips to the picture: x = -3 with width 10 gives left 0 and right 7.
    const int left = std::max(x, 0), right = std::min(x + width, Width);
    const int top = std::max(y, 0), bottom = std::min(y + height, Height);
    for (int row = top; row < bottom; ++row) {
        uint8_t* pixel = &Pixels[(size_t(row) * size_t(Width) + size_t(left)) * 3];
        for (int column = left; column < right; ++column, pixel += 3) {
            pixel[0] = colour.R, pixel[1] = colour.G, pixel[2] = colour.B;
        }
    }
}

// The strips lie inside the box, and the corners are painted twice in the same colour.
void TRgbImage::FrameRect(int x, int y, int width, int height, int thickness, TRgb colour) {
    FillRect(x, y, width, thickness, colour);
    FillRect(x, y + height - thickness, width, thickness, colour);
    FillRect(x, y, thickness, height, colour);
    FillRect(x + width - thickness, y, thickness, height, colour);
}

int TRgbImage::DrawText(int x, int y, const std::string& text, TRgb colour, int scale, int maxWidth) {
    const int advance = PixelFont::kAdvance * scale;
    const int end = x + maxWidth;
    for (char ch : text) {
        // A glyph is drawn whole or not at all; only its five columns must fit, not the gap after
        // it.
        if (maxWidth >= 0 && x + PixelFont::kGlyphWidth * scale > end) break;
        for (int row = 0; row < PixelFont::kGlyphHeight; ++row) {
            for (int column = 0; column < PixelFont::kGlyphWidth; ++column) {
                if (PixelFont::IsSet(static_cast<unsigned char>(ch), column, row)) {
                    FillRect(x + column * scale, y + row * scale, scale, scale, colour);
                }
            }
        }
        x += advance;
    }
    return x;
}

int TRgbImage::TextWidth(const std::string& text, int scale) {
    // Leaves out the last glyph's gap: three characters at scale 2 measure 34, though DrawText
    // advances 36.
    return text.empty() ? 0 : (int(text.size()) * PixelFont::kAdvance - 1) * scale;
}

TRgb TRgbImage::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= Width || y >= Height) return {};
    const uint8_t* pixel = &Pixels[(size_t(y) * size_t(Width) + size_t(x)) * 3];
    return {pixel[0], pixel[1], pixel[2]};
}
