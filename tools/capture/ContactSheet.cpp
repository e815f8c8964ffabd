// Contact sheet layout, box-filtered thumbnails and a tiny built-in digit font for the labels.
#include "tools/capture/ContactSheet.h"


#include <cstdio>
#include <cstring>

namespace {
// 3 x 5 glyphs for "0123456789.:s", one row of three bits per line.
struct TGlyph {
    char c;
    // Top row first; in each row bit 4 is the left column, 2 the middle and 1 the right, so the 6
    // in '1' lights left and middle.
    uint8_t rows[5];
};
const TGlyph kGlyphs[] = {
    {'0', {7, 5, 5, 5, 7}}, {'1', {2, 6, 2, 2, 7}}, {'2', {7, 1, 7, 4, 7}}, {'3', {7, 1, 7, 1, 7}},
    {'4', {5, 5, 7, 1, 1}}, {'5', {7, 4, 7, 1, 7}}, {'6', {7, 4, 7, 5, 7}}, {'7', {7, 1, 1, 1, 1}},
    {'8', {7, 5, 7, 5, 7}}, {'9', {7, 5, 7, 1, 7}}, {'.', {0, 0, 0, 0, 2}}, {':', {0, 2, 0, 2, 0}},
    {'s', {0, 7, 4, 1, 7}},
};
constexpr int kScale = 2;
} // namespace

TContactSheet::TContactSheet(int thumbnailCount, int columns) : Columns(columns) {
    // Rounds up so that a part-filled last row gets its space: 10 thumbnails in 4 columns make (10
    // + 3) / 4 = 3 rows. `columns` must be above 0.
    const int rows = (thumbnailCount + columns - 1) / columns;
    Width = kGap + columns * (kThumbWidth + kGap);
    Height = kGap + rows * (kThumbHeight + kLabelHeight + kGap);
    Pixels.assign(size_t(Width) * size_t(Height) * 3, 24);
}

// Cells fill row by row from index 0. The index must stay within the rows the constructor sized,
// because the thumbnail's pixels are written without clipping.
void TContactSheet::Place(int index, const std::vector<uint8_t>& frame, const TCaptureSize& size,
                          double seconds) {
    const int cellX = kGap + (index % Columns) * (kThumbWidth + kGap);
    const int cellY = kGap + (index / Columns) * (kThumbHeight + kLabelHeight + kGap);
    const size_t row = size_t(size.Width) * 3;
    for (int y = 0; y < kThumbHeight; ++y) {
        // One box ends where the next begins, so each picture row counts in exactly one box, even
        // when the sizes don't divide evenly.
        const int y0 = y * size.PictureHeight / kThumbHeight, y1 = (y + 1) * size.PictureHeight / kThumbHeight;
        for (int x = 0; x < kThumbWidth; ++x) {
            const int x0 = x * size.PictureWidth / kThumbWidth, x1 = (x + 1) * size.PictureWidth / kThumbWidth;
            const int count = (y1 - y0) * (x1 - x0);
            for (int c = 0; c < 3; ++c) {
                int sum = 0;
                for (int fy = y0; fy < y1; ++fy) {
                    // Left and Top skip the black bars, so only the picture itself is averaged.
                    const uint8_t* in = frame.data() + size_t(size.Top + fy) * row + size_t(size.Left + x0) * 3;
                    for (int fx = x0; fx < x1; ++fx, in += 3)
                        sum += in[c];
                }
                // A picture smaller than the thumbnail leaves some boxes empty; those turn black
                // instead of dividing by zero.
                Pixels[(size_t(cellY + y) * size_t(Width) + size_t(cellX + x)) * 3 + size_t(c)] =
                    static_cast<uint8_t>(count ? sum / count : 0);
            }
        }
    }
    char label[32];
    std::snprintf(label, sizeof label, "%.1fs", seconds);
    DrawText(cellX + 2, cellY + kThumbHeight + 3, label);
}

void TContactSheet::DrawText(int x, int y, const char* text) {
    // Each character advances 4 font columns, three of glyph and one blank, which is 8 pixels at
    // kScale 2. One without a glyph leaves a gap.
    for (const char* p = text; *p; ++p, x += 4 * kScale) {
        for (const TGlyph& g : kGlyphs) {
            if (g.c != *p) continue;
            for (int row = 0; row < 5; ++row) {
                for (int col = 0; col < 3; ++col) {
                    if (!(g.rows[row] & (4 >> col))) continue;
                    for (int sy = 0; sy < kScale; ++sy) {
                        for (int sx = 0; sx < kScale; ++sx) {
                            const int px = x + col * kScale + sx, py = y + row * kScale + sy;
                            // Text that runs over the sheet's edge is clipped pixel by pixel.
                            if (px < 0 || py < 0 || px >= Width || py >= Height) continue;
                            std::memset(&Pixels[(size_t(py) * size_t(Width) + size_t(px)) * 3], 230, 3);
                        }
                    }
                }
            }
        }
    }
}
