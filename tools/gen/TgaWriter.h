// Writes the uncompressed TGA files the demo reads: grey, 24-bit and 32-bit, bottom-left origin.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A picture being painted: rows top to bottom, channels R, G, B(, A) or one grey byte.
struct TGenPicture {
    int Width = 0;
    int Height = 0;
    int Channels = 0; // 1, 3 or 4
    std::vector<uint8_t> Pixels;

    TGenPicture(int width, int height, int channels)
        : Width(width), Height(height), Channels(channels),
          Pixels(static_cast<size_t>(width) * height * channels, 0) {}
    uint8_t* At(int x, int y) { return &Pixels[(static_cast<size_t>(y) * Width + x) * Channels]; }
    const uint8_t* At(int x, int y) const { return &Pixels[(static_cast<size_t>(y) * Width + x) * Channels]; }
};

// The TGA bytes: 18-byte header, rows bottom first (B, G, R(, A) order), then the 26-byte TGA 2.0 footer.
std::vector<uint8_t> EncodeTga(const TGenPicture& picture);
// Writes bytes to a file; false when the file cannot be written.
bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);
