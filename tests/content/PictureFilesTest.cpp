// The generated pictures: the depth and size each part loads, a real cut-out mask on the fronts, and a
// background that repeats without seams.
#include "tests/content/ContentFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

struct TPictureCase {
    const char* Name;
    int Width, Height, Bits;
    bool CutOut; // a front layer whose alpha lets the layer below show through
};

const TPictureCase kPictures[] = {
    {"bg.tga", 512, 256, 24, false},
    {"bgpic2.tga", 512, 512, 24, false},
    {"kretslopp_bak24.tga", 512, 512, 24, false},
    {"bg6.tga", 512, 512, 32, true},
    {"kretslopp_fram.tga", 512, 512, 32, true},
    {"fejk2.tga", 128, 128, 24, false},
    {"tomato1.tga", 128, 128, 24, false},
};

TEST(PictureFiles, HaveTheDepthSizeAndLayoutThePartsLoad) {
    for (const TPictureCase& c : kPictures) {
        SCOPED_TRACE(c.Name);
        const std::vector<uint8_t> f = ReadBytes(RunDir() + "/" + c.Name);
        const size_t pixels = static_cast<size_t>(c.Width) * c.Height * (c.Bits / 8);
        ASSERT_EQ(f.size(), 18 + pixels + 26);
        EXPECT_EQ(f[0], 0); // no image ID
        EXPECT_EQ(f[1], 0); // no colour map
        EXPECT_EQ(f[2], 2); // uncompressed true colour
        EXPECT_EQ(Le16(f, 12), static_cast<uint32_t>(c.Width));
        EXPECT_EQ(Le16(f, 14), static_cast<uint32_t>(c.Height));
        EXPECT_EQ(f[16], c.Bits);
        EXPECT_EQ(f[17] & 0x30, 0); // bottom-left origin, the order the reader uses the rows in
        EXPECT_EQ(std::vector<uint8_t>(f.end() - 26, f.end()), TgaFooter());
        // Not a flat fill: a picture has a real range of colours.
        int lo = 255, hi = 0;
        for (size_t i = 18; i < 18 + pixels; ++i) {
            lo = std::min<int>(lo, f[i]);
            hi = std::max<int>(hi, f[i]);
        }
        EXPECT_GT(hi - lo, 100);
    }
}

TEST(PictureFiles, FrontsCutOutShapesWithSoftEdges) {
    for (const TPictureCase& c : kPictures) {
        if (!c.CutOut) continue;
        SCOPED_TRACE(c.Name);
        const std::vector<uint8_t> f = ReadBytes(RunDir() + "/" + c.Name);
        ASSERT_EQ(f.size(), 18 + static_cast<size_t>(c.Width) * c.Height * 4 + 26);
        size_t clear = 0, solid = 0, edge = 0;
        for (size_t i = 18 + 3; i < f.size() - 26; i += 4) {
            if (f[i] == 0)
                ++clear;
            else if (f[i] == 255)
                ++solid;
            else
                ++edge;
        }
        const double total = static_cast<double>(c.Width) * c.Height;
        EXPECT_GT(clear / total, 0.1) << "the layer below must show through";
        EXPECT_GT(solid / total, 0.1) << "the front must cover something";
        EXPECT_GT(edge, 500u) << "shapes are anti-aliased, not a blocky threshold";
    }
}

// The grid effect repeats "bg.tga": opposite edges must meet as smoothly as neighbouring pixels do.
TEST(PictureFiles, GridBackgroundTilesSeamlessly) {
    const std::vector<uint8_t> f = ReadBytes(RunDir() + "/bg.tga");
    ASSERT_EQ(f.size(), 18 + 512u * 256u * 3u + 26u);
    auto px = [&](int x, int y, int ch) {
        return static_cast<int>(f[18 + (static_cast<size_t>(y) * 512 + x) * 3 + ch]);
    };
    auto columnGap = [&](int a, int b) {
        double sum = 0;
        for (int y = 0; y < 256; ++y)
            for (int ch = 0; ch < 3; ++ch)
                sum += std::abs(px(a, y, ch) - px(b, y, ch));
        return sum / (256 * 3);
    };
    auto rowGap = [&](int a, int b) {
        double sum = 0;
        for (int x = 0; x < 512; ++x)
            for (int ch = 0; ch < 3; ++ch)
                sum += std::abs(px(x, a, ch) - px(x, b, ch));
        return sum / (512 * 3);
    };
    // The wrap may fall on a fold or a tile edge, but it must be no harsher than any step inside the picture.
    double sharpestColumn = 0, sharpestRow = 0;
    for (int i = 0; i + 1 < 512; ++i)
        sharpestColumn = std::max(sharpestColumn, columnGap(i, i + 1));
    for (int i = 0; i + 1 < 256; ++i)
        sharpestRow = std::max(sharpestRow, rowGap(i, i + 1));
    EXPECT_LE(columnGap(511, 0), sharpestColumn);
    EXPECT_LE(rowGap(255, 0), sharpestRow);
}

} // namespace
