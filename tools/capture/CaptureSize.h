// Where the 4:3 picture goes in a capture of any size, how large it is drawn, and how the drawn samples
// become the output's pixels.
#pragma once

#include <cstddef>
#include <cstdint>

struct TCaptureSize {
    int Width = 800, Height = 600; // the output
    int Supersample = 1;           // N x N samples an output pixel
    // The picture in output pixels: the largest 4:3 rectangle that fits, centred; black bars around it.
    int PictureWidth = 800, PictureHeight = 600, Left = 0, Top = 0;
    // The framebuffer the picture is drawn into: the picture's size times N on each side.
    int RenderWidth = 800, RenderHeight = 600;

    // The layout of a `width` x `height` output with `supersample` x `supersample` samples a pixel.
    static TCaptureSize Fit(int width, int height, int supersample);
    // Pixels of the framebuffer to one pixel of the 800 x 600 show: what line widths and point sizes take.
    float GetPixelScale() const;
    size_t GetFrameBytes() const { return size_t(Width) * size_t(Height) * 3; }
    size_t GetReadBackBytes() const { return size_t(RenderWidth) * size_t(RenderHeight) * 4; }
    bool IsShowSize() const { return Width == 800 && Height == 600 && Supersample == 1; }
};

// How the read-back pixels are laid out, 4 bytes each: bytes with red at `Red` and blue at `Blue`; or
// (Packed) one 32-bit word with 10 bits a colour, blue in bits 0-9, green 10-19, red 20-29: a 10-bit
// framebuffer read back as it is stored, which the filter turns into 8-bit levels as GL would (rounded to
// nearest), at a fraction of the cost of GL's own conversion.
struct TReadBackLayout {
    bool Packed = false;
    int Red = 0, Blue = 2;
};

// The framebuffer as read back (rows from the bottom up, pixels as `layout` says) to the output upright
// as RGB: each output pixel the mean of its N x N samples taken in linear light (sRGB decoded, averaged,
// encoded again), the bars black.
void FilterFrame(const TCaptureSize& size, const uint8_t* readBack, const TReadBackLayout& layout,
                 uint8_t* rgb);
inline void FilterFrame(const TCaptureSize& size, const uint8_t* readBack, int red, int blue, uint8_t* rgb) {
    FilterFrame(size, readBack, TReadBackLayout{false, red, blue}, rgb);
}
