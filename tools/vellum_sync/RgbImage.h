// An RGB picture in memory with the few drawing operations the timeline needs: boxes and pixel-font text.
#pragma once

#include "panel/TimelineLook.h"

#include <cstdint>
#include <string>
#include <vector>

class TRgbImage {
public:
    TRgbImage(int width, int height, TRgb background);

    // Everything is clipped to the picture.
    void FillRect(int x, int y, int width, int height, TRgb colour);
    void FrameRect(int x, int y, int width, int height, int thickness, TRgb colour);
    // Text in the pixel font, each font pixel a scale x scale square, top-left at (x, y); stops before
    // `maxWidth` pixels when that is given. Returns the x after the text.
    int DrawText(int x, int y, const std::string& text, TRgb colour, int scale, int maxWidth = -1);
    static int TextWidth(const std::string& text, int scale);

    TRgb GetPixel(int x, int y) const;
    int GetWidth() const { return Width; }
    int GetHeight() const { return Height; }
    // Rows top to bottom, 3 bytes per pixel.
    const std::vector<uint8_t>& GetPixels() const { return Pixels; }

private:
    int Width, Height;
    std::vector<uint8_t> Pixels;
};
