// The built-in font picture as the program holds it: the resource lookup, the exact TGA layout, and ink
// in every glyph cell of the text canvas's grid.
#include "engine/Resources.h"
#include "tests/content/ContentFiles.h"

#include <gtest/gtest.h>

#include <set>

namespace {

const char kCharacters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ 1234567890:,";
const int kCellLefts[9] = {13, 37, 61, 86, 110, 134, 158, 182, 207};
const int kCellTops[5] = {8, 56, 104, 152, 200};

std::vector<uint8_t> FontBytes() {
    const uint8_t* data = nullptr;
    size_t size = 0;
    if (!FindProgramResource("TGA", "FONT", data, size)) return {};
    return std::vector<uint8_t>(data, data + size);
}

// Grey value at picture pixel (x, y) counted from the top-left corner; rows are stored bottom first.
uint8_t Pixel(const std::vector<uint8_t>& f, int x, int y) {
    return f[18 + static_cast<size_t>(255 - y) * 256 + x];
}

TEST(FontPicture, ResourceIsFoundByTypeAndNameIgnoringCase) {
    struct TCase {
        const char* Type;
        const char* Name;
        bool Found;
    };
    const TCase cases[] = {{"TGA", "FONT", true}, {"tga", "font", true},   {"Tga", "Font", true},
                           {"TGA", "FON", false}, {"TGA", "FONTS", false}, {"BMP", "FONT", false},
                           {"", "", false}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Type) + "/" + c.Name);
        const uint8_t* data = reinterpret_cast<const uint8_t*>(&cases);
        size_t size = 12345;
        EXPECT_EQ(FindProgramResource(c.Type, c.Name, data, size), c.Found);
        if (c.Found) {
            EXPECT_EQ(size, 65580u);
            EXPECT_NE(data, nullptr);
        } else {
            EXPECT_EQ(data, reinterpret_cast<const uint8_t*>(&cases))
                << "a failed lookup leaves the outputs alone";
            EXPECT_EQ(size, 12345u);
        }
    }
}

TEST(FontPicture, HasTheExactHeaderFooterAndGreyLevels) {
    const std::vector<uint8_t> f = FontBytes();
    ASSERT_EQ(f.size(), 65580u);
    const std::vector<uint8_t> header = {0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 8, 8};
    EXPECT_EQ(std::vector<uint8_t>(f.begin(), f.begin() + 18), header);
    EXPECT_EQ(std::vector<uint8_t>(f.end() - 26, f.end()), TgaFooter());
    std::set<int> levels;
    for (size_t i = 18; i < 18 + 65536; ++i)
        levels.insert(f[i]);
    EXPECT_EQ(levels.size(), 16u);
    for (int v : levels)
        EXPECT_EQ(v % 17, 0) << "grey " << v << " is not one of 16 even steps";
    // The first stored row is the bottom of the picture: the glyphs sit in its upper part.
    EXPECT_EQ(f[18], 255);
}

TEST(FontPicture, InkLiesInsideEveryGlyphCellAndNowhereElse) {
    const std::vector<uint8_t> f = FontBytes();
    ASSERT_EQ(f.size(), 65580u);
    std::vector<bool> inCell(256 * 256, false);
    std::set<std::vector<uint8_t>> shapes;
    for (int i = 0; i < 39; ++i) {
        const char c = kCharacters[i];
        SCOPED_TRACE(std::string("glyph '") + c + "'");
        const int left = kCellLefts[i % 9], top = kCellTops[i / 9];
        int darkest = 255;
        std::vector<uint8_t> shape;
        for (int y = top; y < top + 42; ++y) {
            for (int x = left; x < left + 24; ++x) {
                inCell[y * 256 + x] = true;
                darkest = std::min<int>(darkest, Pixel(f, x, y));
                shape.push_back(Pixel(f, x, y));
            }
        }
        if (c == ' ') {
            EXPECT_EQ(darkest, 255) << "the space is blank";
            continue;
        }
        EXPECT_EQ(darkest, 0) << "every glyph has solid ink";
        EXPECT_TRUE(shapes.insert(shape).second) << "every glyph has a shape of its own";
        // Ink keeps off the cell's border so neighbouring glyphs never touch when set side by side.
        for (int x = left; x < left + 24; ++x) {
            EXPECT_EQ(Pixel(f, x, top), 255);
            EXPECT_EQ(Pixel(f, x, top + 41), 255);
        }
        for (int y = top; y < top + 42; ++y) {
            EXPECT_EQ(Pixel(f, left, y), 255);
            EXPECT_EQ(Pixel(f, left + 23, y), 255);
        }
    }
    int strayInk = 0;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            if (!inCell[y * 256 + x] && Pixel(f, x, y) != 255) ++strayInk;
    EXPECT_EQ(strayInk, 0);
}

} // namespace
