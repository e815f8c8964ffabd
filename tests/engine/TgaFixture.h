// Small TGA pictures built in memory for the reader, texture and picture-layer tests.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

// An uncompressed TGA file: grey (type 3) for 8 bits, true colour (type 2) otherwise. Pixels are stored
// as given (B, G, R(, A) for colour pictures).
inline std::vector<uint8_t> TgaBytes(int width, int height, int bits, const std::vector<uint8_t>& pixels) {
    std::vector<uint8_t> bytes(18, 0);
    bytes[2] = bits == 8 ? 3 : 2;
    bytes[12] = static_cast<uint8_t>(width & 0xFF);
    bytes[13] = static_cast<uint8_t>((width >> 8) & 0xFF);
    bytes[14] = static_cast<uint8_t>(height & 0xFF);
    bytes[15] = static_cast<uint8_t>((height >> 8) & 0xFF);
    bytes[16] = static_cast<uint8_t>(bits);
    bytes.insert(bytes.end(), pixels.begin(), pixels.end());
    return bytes;
}

// A picture of one colour, given as R, G, B, A; the alpha byte is stored only at 32 bits.
inline std::vector<uint8_t> SolidTgaBytes(int width, int height, int bits, uint8_t r, uint8_t g, uint8_t b,
                                          uint8_t a = 255) {
    std::vector<uint8_t> pixels;
    for (int i = 0; i < width * height; ++i) {
        if (bits == 8) {
            pixels.push_back(a);
            continue;
        }
        pixels.insert(pixels.end(), {b, g, r});
        if (bits == 32) pixels.push_back(a);
    }
    return TgaBytes(width, height, bits, pixels);
}

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
