// The contact sheet: thumbnails of the demo laid out in a grid, each labelled with its time.
#pragma once

#include <cstdint>
#include <vector>

class TContactSheet {
public:
    TContactSheet(int thumbnailCount, int columns);
    // Shrinks an upright 800 x 600 RGB frame into cell `index` and writes `seconds` under it.
    void Place(int index, const std::vector<uint8_t>& frame, double seconds);
    int GetWidth() const { return Width; }
    int GetHeight() const { return Height; }
    const std::vector<uint8_t>& GetPixels() const { return Pixels; }

    // A quarter of the 800 x 600 frame in each direction.
    static constexpr int kThumbWidth = 200, kThumbHeight = 150, kLabelHeight = 16, kGap = 4;

private:
    void DrawText(int x, int y, const char* text);
    int Columns, Width, Height;
    std::vector<uint8_t> Pixels;
};
