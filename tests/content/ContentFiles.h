// Helpers of the content tests: how to read a file of the run directory and the numbers in it.
#pragma once

#include "tests/support/TestFiles.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline uint32_t Le16(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | (b[at + 1] << 8);
}
inline int32_t Le32(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<int32_t>(b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) |
                                (static_cast<uint32_t>(b[at + 3]) << 24));
}
inline float LeFloat(const std::vector<uint8_t>& b, size_t at) {
    const int32_t bits = Le32(b, at);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

// The 26 bytes that close a TGA 2.0 file without extension or developer area.
inline std::vector<uint8_t> TgaFooter() {
    std::vector<uint8_t> footer(8, 0);
    const char signature[] = "TRUEVISION-XFILE.";
    footer.insert(footer.end(), signature, signature + sizeof(signature));
    return footer;
}
