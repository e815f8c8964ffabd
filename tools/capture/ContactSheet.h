// The contact sheet: thumbnails of the demo laid out in a grid, each labelled with its time.
#pragma once

#include "tools/capture/CaptureSize.h"

#include <cstdint>
#include <vector>

class TContactSheet {
public:
    TContactSheet(int thumbnailCount, int columns);
    // Shrinks the picture of an upright RGB frame of `size` into cell `index` (each thumbnail pixel the mean
    // of the block of the picture it covers) and writes `seconds` under it.
    void Place(int index, const std::vector<uint8_t>& frame, const TCaptureSize& size, double seconds);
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
