// Tests of the pixel-format records and their ordering: every key, the driver's key sequence, stability and
// the keys that impose no order.
#include "engine/PixelFormats.h"
#include "platform/GLContext.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using ::testing::ElementsAreArray;

namespace {

// A synthetic format; every field the keys look at can be set.
struct TFormatRow {
    // The helpers below fill these fields by position, so their order matters: Stencil(8) is
    // {false, 0, 24, 8}. A new field belongs at the end, or each of those lists has to change.
    bool doubleBuffer = false;
    int depth = 0, color = 24, stencil = 0, alpha = 0;
    bool generic = false, genericAccelerated = false, stereo = false;
};

// Turns the rows into platform formats, then descriptors, then records, so the sort sees records
// built from a descriptor and not the rows themselves. Each format is numbered from 1 in row
// order, and that number is what the expected lists below refer to.
TsgPixelFormats MakeList(const std::vector<TFormatRow>& rows) {
    TsgPixelFormats list;
    int index = 0;
    for (const TFormatRow& s : rows) {
        TPlatformPixelFormat f;
        f.Index = ++index;
        f.DoubleBuffer = s.doubleBuffer;
        f.DepthBits = s.depth;
        f.ColorBits = s.color;
        f.StencilBits = s.stencil;
        f.AlphaBits = s.alpha;
        f.GenericFormat = s.generic;
        f.GenericAccelerated = s.genericAccelerated;
        f.Stereo = s.stereo;
        list.Add(std::make_unique<TsgPixelFormat>(f.Index, MakePixelFormatDescriptor(f)));
    }
    return list;
}

// Reads the order back as the original row numbers, so {2, 1} means that the second row now comes
// first.
std::vector<int> Indices(const TsgPixelFormats& list) {
    std::vector<int> indices;
    for (int i = 0; i < list.Count(); ++i)
        indices.push_back(list.GetFormat(i)->Index);
    return indices;
}

TFormatRow Depth(int bits) {
    return {false, bits};
}
TFormatRow Color(int bits) {
    return {false, 0, bits};
}
TFormatRow Stencil(int bits) {
    return {false, 0, 24, bits};
}
TFormatRow Alpha(int bits) {
    return {false, 0, 24, 0, bits};
}
TFormatRow Double(bool on) {
    return {on};
}
// The two flags are independent, which gives four combinations; a format counts as accelerated
// when neither is set.
TFormatRow Generic(bool generic, bool accelerated) {
    return {false, 0, 24, 0, 0, generic, accelerated};
}
TFormatRow Stereo(bool on) {
    return {false, 0, 24, 0, 0, false, false, on};
}

} // namespace

// Each list is sorted by a single key, and rows equal under it must keep their order. Stencil bits
// 0, 8, 1, 8 give {2, 4, 3, 1}: the two eights stay as 2 before 4, then come 1 and 0. For the
// accelerated key just row 3 has neither generic flag, so it moves to the front and the other
// three tie.
TEST(PixelFormatsTest, EachKeyOrdersAsItSaysAndKeepsTiesInEnumerationOrder) {
    struct TCase {
        uint8_t key;
        std::vector<TFormatRow> formats;
        std::vector<int> expected;
    };
    const std::vector<TCase> cases = {
        {fkDepth, {Depth(0), Depth(24), Depth(0), Depth(16)}, {2, 4, 1, 3}},
        {fkColorBits, {Color(16), Color(32), Color(24), Color(32)}, {2, 4, 3, 1}},
        // A generic-accelerated format counts as not accelerated.
        {fkAccelerated,
         {Generic(true, false), Generic(false, true), Generic(false, false), Generic(true, true)},
         {3, 1, 2, 4}},
        {fkSoftware, {Generic(false, false), Generic(false, true), Generic(true, false)}, {2, 3, 1}},
        {fkStencilBits, {Stencil(0), Stencil(8), Stencil(1), Stencil(8)}, {2, 4, 3, 1}},
        {fkAlphaBits, {Alpha(0), Alpha(2), Alpha(8), Alpha(0)}, {3, 2, 1, 4}},
        {fkDoubleBuffer, {Double(false), Double(true), Double(false), Double(true)}, {2, 4, 1, 3}},
        {fkStereo, {Stereo(false), Stereo(false), Stereo(true)}, {3, 1, 2}},
        // Keys without a compare function change nothing.
        {fkNone1, {Depth(0), Depth(24)}, {1, 2}},
        {fkNone8, {Depth(0), Depth(24)}, {1, 2}},
        {10, {Depth(0), Depth(24)}, {1, 2}},
        {200, {Depth(0), Depth(24)}, {1, 2}},
    };
    for (const TCase& tc : cases) {
        SCOPED_TRACE(static_cast<int>(tc.key));
        TsgPixelFormats list = MakeList(tc.formats);
        list.SortByKeys({tc.key});
        EXPECT_THAT(Indices(list), ElementsAreArray(tc.expected));
    }
}

// The result is that of stable sorts by each key in turn, where a later key overrides the earlier
// ones. With {single, depth 24} and {double, depth 0}, the depth key leaves row 1 in front, then
// the double-buffer key, coming last, puts row 2 there. In the long case row 5 beats row 4 for the
// same reason: colour bits come after stencil bits in the sequence.
TEST(PixelFormatsTest, DriverKeysMakeTheLastKeyMostSignificant) {
    const std::vector<uint8_t> driverKeys = {fkStencilBits, fkColorBits, fkAccelerated, fkDepth,
                                             fkDoubleBuffer};
    struct TCase {
        const char* name;
        std::vector<uint8_t> keys;
        std::vector<TFormatRow> formats;
        std::vector<int> expected;
    };
    const std::vector<TCase> cases = {
        // Each format loses to the next on exactly one key, from the least to the most significant;
        // 6 and 7 are equal under every key.
        {"every tie-break",
         driverKeys,
         {
             {false, 24, 32, 8},                // 1: single-buffered
             {true, 0, 32, 8},                  // 2: no depth
             {true, 24, 32, 8, 0, true, false}, // 3: generic
             {true, 24, 16, 8},                 // 4: fewer colour bits
             {true, 24, 32, 0},                 // 5: no stencil
             {true, 24, 32, 8},                 // 6
             {true, 24, 32, 8},                 // 7
         },
         {6, 7, 5, 4, 3, 2, 1}},
        {"double buffering beats depth", driverKeys, {{false, 24}, {true, 0}}, {2, 1}},
        {"no keys keep the enumeration order", {}, {{false, 0}, {true, 24}}, {1, 2}},
        {"skipped keys in the sequence", {fkNone1, fkDepth, 200, fkNone8}, {{false, 0}, {true, 24}}, {2, 1}},
    };
    for (const TCase& tc : cases) {
        SCOPED_TRACE(tc.name);
        TsgPixelFormats list = MakeList(tc.formats);
        list.SortByKeys(tc.keys);
        EXPECT_THAT(Indices(list), ElementsAreArray(tc.expected));
    }
}

// The stencil bits take just three values, 0, 4 and 8, so the longer lists consist mostly of ties,
// and an unstable merge would swap some of them. Counts 0 and 1 cover lists with nothing to
// compare.
TEST(PixelFormatsTest, SortIsStableOnLongListsWithManyTies) {
    // Odd and even lengths exercise both halves of the split.
    for (int count : {0, 1, 2, 3, 37, 64}) {
        SCOPED_TRACE(count);
        std::vector<TFormatRow> rows;
        // A fixed seed and unsigned arithmetic, which wraps without error, give the same rows on
        // each run. The seed starts afresh for each count, so a shorter list is the beginning of a
        // longer one.
        unsigned seed = 12345;
        for (int i = 0; i < count; ++i) {
            seed = seed * 1103515245u + 12345u;
            rows.push_back(Stencil(static_cast<int>((seed >> 16) % 3) * 4));
        }
        TsgPixelFormats list = MakeList(rows);
        // Calls the sort with one compare function directly, without the key sequence of the tests
        // above.
        list.Sort(FormatKeyCompare(fkStencilBits));

        std::vector<int> expected(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            expected[static_cast<size_t>(i)] = i + 1;
        // The model answer sorts the numbers 1 to count by descending stencil bits; a - 1 turns a
        // format number back into its row.
        std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
            return rows[static_cast<size_t>(a - 1)].stencil > rows[static_cast<size_t>(b - 1)].stencil;
        });
        EXPECT_EQ(Indices(list), expected);
    }
}

// The descriptor follows the Windows PIXELFORMATDESCRIPTOR: 40 bytes, version 1, and one flag bit
// per property. Bit 0 is double buffering, bit 2 drawing to a window, bit 5 OpenGL support and bit
// 12 generic acceleration. The record must decode the same bits and hand them back unchanged
// through ToPlatform.
TEST(PixelFormatsTest, RecordFlagsFollowTheDescriptorBits) {
    TPlatformPixelFormat f;
    f.Index = 3;
    f.ColorBits = 32;
    f.AlphaBits = 8;
    f.DepthBits = 24;
    f.AccumRedBits = f.AccumGreenBits = f.AccumBlueBits = f.AccumAlphaBits = 16;
    f.AccumBits = 64;
    f.DoubleBuffer = f.DrawToWindow = f.SupportOpenGL = f.GenericAccelerated = true;
    const TsgPixelFormatDescriptor d = MakePixelFormatDescriptor(f);
    EXPECT_EQ(d.Size, 40);
    EXPECT_EQ(d.Version, 1);
    EXPECT_EQ(d.Flags, (1u << 0) | (1u << 2) | (1u << 5) | (1u << 12));

    const TsgPixelFormat format(f.Index, d);
    EXPECT_TRUE(format.DoubleBuffer && format.DrawToWindow && format.SupportOpenGL &&
                format.GenericAccelerated);
    EXPECT_FALSE(format.Stereo || format.DrawToBitmap || format.SupportGDI || format.GenericFormat);
    EXPECT_TRUE(format.HasAlpha && format.HasDepth && format.HasAccum);
    EXPECT_FALSE(format.HasStencil);
    // Generic acceleration alone is enough to make a format count as not accelerated, in line with
    // the sort key.
    EXPECT_FALSE(format.Accelerated);

    // Back to the platform for setting it on a window: the same format.
    const TPlatformPixelFormat back = format.ToPlatform();
    EXPECT_EQ(back.Index, 3);
    EXPECT_EQ(back.ColorBits, 32);
    EXPECT_EQ(back.AccumAlphaBits, 16);
    EXPECT_TRUE(back.DoubleBuffer && back.GenericAccelerated);

    // GetFormat takes a position from 0 and not the format's own number. The single format here is
    // numbered 1 but sits at position 0, so asking for 1 gives null.
    TsgPixelFormats list = MakeList({{}});
    EXPECT_EQ(list.GetFormat(-1), nullptr);
    EXPECT_EQ(list.GetFormat(1), nullptr);
}
