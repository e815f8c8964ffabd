// The TGA reader: uncompressed true-colour and grey TGA pictures read from files or streams, and the
// conversion of their blue-green-red byte order into the red-green-blue order that OpenGL takes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TStream;

// A TGA file as read: the 18 header bytes, then the pixel block in stored order.
struct TTGAImage {
    uint8_t IdLength = 0;
    uint8_t ColorMapType = 0;
    uint8_t ImageType = 0;
    uint8_t ColorMapSpec[5] = {};
    int16_t XOrigin = 0;
    int16_t YOrigin = 0;
    int16_t Width = 0;
    int16_t Height = 0;
    uint8_t BitsPerPixel = 0;
    uint8_t Descriptor = 0;
    std::vector<uint8_t> Pixels; // Width x Height x (BitsPerPixel / 8) bytes, B, G, R(, A)
};

// A converted picture: rows in stored order, channels R, G, B(, A); also a texmap's scaled picture.
struct TPixelPicture {
    int32_t Width = 0;
    int32_t Height = 0;
    uint8_t BitsPerPixel = 0;
    std::vector<uint8_t> Pixels; // Width x Height x (BitsPerPixel / 8) bytes
};

// Width x Height x (bitsPerPixel / 8) as a signed 32-bit byte count. False for a negative factor or
// when the product does not fit.
bool PictureByteSize(int32_t width, int32_t height, int bitsPerPixel, int32_t& size);

// What a header may declare. A header is outside input: nothing is allocated for it before it passes these,
// so an 18-byte file cannot cost gigabytes.
struct TTGALimits {
    int32_t MaxSide = 16384;             // pixels, in either direction
    int64_t MaxPixelBytes = 256ll << 20; // the whole pixel block
};

// Both readers give nullptr for anything they cannot read. Variants outside the supported subset (an ID
// field, a colour map, run-length compression, a top-left origin, depths other than 8, 24 and 32 bits,
// an empty or negative size), pictures beyond the limits, and for files anything but a regular file (never
// waited on) or a failed read, are refused with one line on stderr naming the source and the reason; so is
// a pixel block shorter than its header promises (a damaged file), before the block is allocated.
std::unique_ptr<TTGAImage> ReadTGAFile(const std::string& fileName);
// Reads from the stream's current position; sourceName only names the input in warnings.
std::unique_ptr<TTGAImage> ReadTGAStream(TStream& stream, const std::string& sourceName = "stream",
                                         const TTGALimits& limits = {});

// Converts exactly Width x Height pixels; pixels the image's buffer does not hold, and every pixel of an
// unsupported depth, come out zero.
TPixelPicture ConvertTGA(const TTGAImage& image);
