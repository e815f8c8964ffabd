// Draws the same scene through the real fixed-function OpenGL (a compatibility context) and through
// FixedGL (an ES 3.0 context), reads both back and measures how far they differ.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct TPicture {
    int Width = 0, Height = 0;
    std::vector<uint8_t> Rgba; // rows bottom to top, as glReadPixels gives them
};

struct TPictureDifference {
    double MeanAbsolute = 0.0; // over the red, green and blue of every pixel, in 1/255
    double FarFraction = 0.0;  // share of pixels with a channel more than 16/255 off
    int Largest = 0;
};

// Draws with `draw` on a fresh compatibility context (real GL) of the given size; empty when none.
TPicture DrawPlain(const std::function<void()>& draw, int width, int height);
// Draws with `draw` on a fresh ES 3.0 context through the layer; empty when none or the layer fails.
TPicture DrawThroughLayer(const std::function<void()>& draw, int width, int height);
TPictureDifference Compare(const TPicture& a, const TPicture& b);
// Writes both pictures side by side into $VELLUM_FIXEDGL_PICTURES/<name>.png when that is set.
void KeepPictures(const std::string& name, const TPicture& plain, const TPicture& layer);
// The acceptance the whole show is held to: at most 2/255 on average, at most 1 % of pixels far off.
bool WithinTolerance(const TPictureDifference& d);
