// The capture's picture layout and its supersampling filter.
//
// The filter is a box: every sample of an output pixel's square counts once, and no sample counts for
// another pixel. That is the pixel's own area averaged, as a multisampled framebuffer resolves it: edges
// get the coverage they have, and nothing rings or blurs across neighbours (a wider kernel would soften
// what the N x N samples just sharpened, and the picture is viewed at its own size). The mean is taken in
// linear light: a white line half covering a black pixel gives the light of half the pixel (sRGB 188), not
// 128, which looks dark against the line's whole pixels; thin lines and edges then keep their brightness
// as the 800 x 600 show draws them.
#include "tools/capture/CaptureSize.h"

#include "contract/DemoFacts.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

TCaptureSize TCaptureSize::Fit(int width, int height, int supersample) {
    TCaptureSize s;
    s.Width = width, s.Height = height, s.Supersample = supersample;
    // The side that fills the output decides; the other is rounded to whole pixels.
    if (int64_t(width) * kScreenHeight <= int64_t(height) * kScreenWidth) {
        s.PictureWidth = width;
        s.PictureHeight = static_cast<int>(std::lround(double(width) * kScreenHeight / kScreenWidth));
    } else {
        s.PictureHeight = height;
        s.PictureWidth = static_cast<int>(std::lround(double(height) * kScreenWidth / kScreenHeight));
    }
    s.Left = (width - s.PictureWidth) / 2;
    s.Top = (height - s.PictureHeight) / 2;
    s.RenderWidth = s.PictureWidth * supersample;
    s.RenderHeight = s.PictureHeight * supersample;
    return s;
}

float TCaptureSize::GetPixelScale() const {
    return static_cast<float>(RenderHeight) / kScreenHeight;
}

namespace {

// sRGB levels to linear light in 16 bits, and back through a table indexed by the 16-bit value: fine
// enough that an even area comes back at the level it had (the darkest levels are 20 steps apart).
struct TLinearLight {
    uint16_t Decode[256];
    std::vector<uint8_t> Encode;
    TLinearLight() : Encode(65536) {
        for (int v = 0; v < 256; ++v) {
            const double c = v / 255.0;
            const double l = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
            Decode[v] = static_cast<uint16_t>(std::lround(l * 65535.0));
        }
        for (int i = 0; i < 65536; ++i) {
            const double l = i / 65535.0;
            const double c = l <= 0.0031308 ? l * 12.92 : 1.055 * std::pow(l, 1.0 / 2.4) - 0.055;
            Encode[size_t(i)] = static_cast<uint8_t>(std::clamp(std::lround(c * 255.0), 0L, 255L));
        }
    }
};

// 10-bit levels to 8-bit ones, rounded to nearest: what GL gives when it converts them itself.
struct TTenToEight {
    uint8_t Level[1024];
    TTenToEight() {
        for (uint32_t v = 0; v < 1024; ++v)
            Level[v] = static_cast<uint8_t>((v * 255 + 511) / 1023);
    }
};

// The 8-bit level of colour c (0 red, 1 green, 2 blue) of a read-back pixel.
struct TBytePixel {
    int Channel[3];
    uint8_t operator()(const uint8_t* pixel, int c) const { return pixel[Channel[c]]; }
};
struct TPackedPixel {
    const TTenToEight& Levels;
    uint8_t operator()(const uint8_t* pixel, int c) const {
        uint32_t word;
        std::memcpy(&word, pixel, sizeof word);
        return Levels.Level[(word >> (20 - 10 * c)) & 1023];
    }
};

template <class TPixel>
void Filter(const TCaptureSize& size, const uint8_t* readBack, TPixel level, uint8_t* rgb) {
    const int n = size.Supersample;
    const size_t outRow = size_t(size.Width) * 3, inRow = size_t(size.RenderWidth) * 4;
    if (size.PictureWidth != size.Width || size.PictureHeight != size.Height) {
        std::memset(rgb, 0, size.GetFrameBytes());
    }
    if (n == 1) {
        for (int y = 0; y < size.PictureHeight; ++y) {
            const uint8_t* in = readBack + size_t(size.RenderHeight - 1 - y) * inRow;
            uint8_t* out = rgb + size_t(size.Top + y) * outRow + size_t(size.Left) * 3;
            for (int x = 0; x < size.PictureWidth; ++x, in += 4, out += 3) {
                out[0] = level(in, 0);
                out[1] = level(in, 1);
                out[2] = level(in, 2);
            }
        }
        return;
    }
    static const TLinearLight light;
    const uint32_t samples = uint32_t(n) * uint32_t(n);
    std::vector<uint32_t> sums(size_t(size.PictureWidth) * 3);
    for (int y = 0; y < size.PictureHeight; ++y) {
        std::fill(sums.begin(), sums.end(), 0u);
        for (int sy = 0; sy < n; ++sy) {
            const uint8_t* in = readBack + size_t(size.RenderHeight - 1 - (y * n + sy)) * inRow;
            uint32_t* sum = sums.data();
            for (int x = 0; x < size.PictureWidth; ++x, sum += 3) {
                for (int sx = 0; sx < n; ++sx, in += 4) {
                    sum[0] += light.Decode[level(in, 0)];
                    sum[1] += light.Decode[level(in, 1)];
                    sum[2] += light.Decode[level(in, 2)];
                }
            }
        }
        uint8_t* out = rgb + size_t(size.Top + y) * outRow + size_t(size.Left) * 3;
        for (size_t i = 0; i < sums.size(); ++i)
            out[i] = light.Encode[(sums[i] + samples / 2) / samples];
    }
}

} // namespace

void FilterFrame(const TCaptureSize& size, const uint8_t* readBack, const TReadBackLayout& layout,
                 uint8_t* rgb) {
    if (layout.Packed) {
        static const TTenToEight levels;
        Filter(size, readBack, TPackedPixel{levels}, rgb);
    } else {
        Filter(size, readBack, TBytePixel{{layout.Red, 1, layout.Blue}}, rgb);
    }
}
