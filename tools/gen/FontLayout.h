// Where the text canvas expects each character of its font picture: shared by the generator and its tests.
#pragma once

#include <cmath>

namespace FontLayout {

constexpr int kPictureSize = 256;
constexpr int kCellWidth = 24;
constexpr int kCellHeight = 42;
constexpr int kColumns = 9;
constexpr const char* kCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ 1234567890:,";
constexpr int kCharacterCount = 39;

// Cell corner in picture pixels from the top-left corner.
inline int CellLeft(int index) {
    return static_cast<int>(std::lround((index % kColumns) * 24.2 + 13));
}
inline int CellTop(int index) {
    return (index / kColumns) * 48 + 8;
}

} // namespace FontLayout
