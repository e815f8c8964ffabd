// Little-endian byte builders for stored geometry used by the chunk, primitive and fuzz-seed tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

// Collects bytes for hand-made stored geometry; each call appends at the end and returns the
// builder, so calls chain in stored order.
struct TBytes {
    std::vector<uint8_t> Bytes;

    // Keeps the low 32 bits, so signed and unsigned words both fit: -4 becomes FC FF FF FF.
    TBytes& I32(int64_t value) {
        const uint32_t w = static_cast<uint32_t>(value);
        for (int b = 0; b < 4; ++b)
            Bytes.push_back(static_cast<uint8_t>(w >> (8 * b)));
        return *this;
    }
    TBytes& F32(float value) {
        uint32_t w;
        std::memcpy(&w, &value, 4);
        return I32(w);
    }
    TBytes& U8(uint8_t value) {
        Bytes.push_back(value);
        return *this;
    }
    // The size is written as given, unchecked, which lets tests store a wrong one.
    TBytes& Header(int32_t size, int32_t classCode) { return I32(size).I32(2).I32(classCode).I32(0); }
    TBytes& Append(const TBytes& other) {
        Bytes.insert(Bytes.end(), other.Bytes.begin(), other.Bytes.end());
        return *this;
    }
};

// at() throws when the word reaches past the end.
inline int32_t WordAt(const std::vector<uint8_t>& bytes, size_t offset) {
    uint32_t w = 0;
    for (int b = 0; b < 4; ++b)
        w |= uint32_t(bytes.at(offset + b)) << (8 * b);
    return static_cast<int32_t>(w);
}
