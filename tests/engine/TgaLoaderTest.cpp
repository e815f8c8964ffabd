// Tests of the TGA reader and converter: depths and byte orders, sizes, short blocks and refused variants.
#include "tests/engine/TgaFixture.h"

#include "engine/TGALoader.h"
#include "platform/Stream.h"
#include "tests/support/FifoFile.h"
#include "tests/support/ScratchFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

using testing::HasSubstr;

namespace {

// Runs the reader over an in-memory file and hands back what it gives, null on a refusal. The
// stream ends with this call while the image is used after it, so the image must hold its own
// pixels. The name is what the warnings carry, as in "tga: short.tga: ...".
std::unique_ptr<TTGAImage> ReadBytes(const std::vector<uint8_t>& bytes, const std::string& name = "fixture") {
    TMemoryStream stream(bytes.data(), bytes.size());
    return ReadTGAStream(stream, name);
}

} // namespace

//----------------------------------------------------------------------------------------------------------
// Depths and byte orders

TEST(TgaLoader, ReadsEachDepthAndConvertsToRedGreenBlue) {
    struct Case {
        int bits;
        std::vector<uint8_t> stored;    // two pixels as in the file
        std::vector<uint8_t> converted; // the same two pixels after conversion
    };
    // At 24 and 32 bits the first and third byte of a pixel change places and the alpha byte stays
    // fourth: 10, 20, 30, 40 becomes 30, 20, 10, 40. Grey has one byte per pixel and passes
    // unchanged. Two different pixels are used so that a swap across the pixel border would show.
    const Case cases[] = {
        {8, {10, 20}, {10, 20}},
        {24, {10, 20, 30, 1, 2, 3}, {30, 20, 10, 3, 2, 1}},
        {32, {10, 20, 30, 40, 1, 2, 3, 4}, {30, 20, 10, 40, 3, 2, 1, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        auto image = ReadBytes(TgaBytes(2, 1, c.bits, c.stored));
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->Width, 2);
        EXPECT_EQ(image->Height, 1);
        // The reader keeps the bytes in file order. The swap belongs to ConvertTGA alone, so doing
        // it here as well would cancel it out.
        EXPECT_EQ(image->Pixels, c.stored);
        const TPixelPicture picture = ConvertTGA(*image);
        EXPECT_EQ(picture.Width, 2);
        EXPECT_EQ(picture.Height, 1);
        EXPECT_EQ(picture.BitsPerPixel, c.bits);
        EXPECT_EQ(picture.Pixels, c.converted);
    }
}

TEST(TgaLoader, ReadsNothingPastThePixelBlock) {
    std::vector<uint8_t> bytes = TgaBytes(1, 2, 24, {1, 2, 3, 4, 5, 6});
    const size_t blockEnd = bytes.size();
    bytes.insert(bytes.end(), 26, 0xEE); // a footer as newer files carry
    // The stream is built here and not through ReadBytes because its position is needed after the
    // read: 18 header bytes and 1 x 2 x 3 pixel bytes put the end of the block at 24, with 26 more
    // bytes behind it.
    TMemoryStream stream(bytes.data(), bytes.size());
    auto image = ReadTGAStream(stream);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(stream.GetPosition(), static_cast<int64_t>(blockEnd));
    EXPECT_EQ(image->Pixels.size(), 6u);
}

TEST(TgaLoader, ConversionCoversExactlyWidthTimesHeightPixels) {
    // Hand-built images whose buffers disagree with their sizes: the picture always has Width x Height
    // pixels; surplus input is ignored and missing input comes out zero (ASan catches any overread).
    struct Case {
        int bits;
        size_t bufferBytes;
    };
    // A 3 x 2 picture needs 6, 18 or 24 bytes at 8, 24 and 32 bits. The first three cases hold
    // more than that, the next four less, down to an empty buffer. The 16-bit case has all its 12
    // bytes, yet is expected to come out as zeros because that depth is not converted.
    const Case cases[] = {{8, 6 + 5}, {24, 18 + 7}, {32, 24 + 9}, {8, 3},
                          {24, 7},    {32, 10},     {24, 0},      {16, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bits << " bits, " << c.bufferBytes << " bytes");
        TTGAImage image;
        image.Width = 3;
        image.Height = 2;
        image.BitsPerPixel = static_cast<uint8_t>(c.bits);
        // One value fills the buffer, so swapping red and blue cannot change it and a byte shows
        // only whether it was converted.
        image.Pixels.assign(c.bufferBytes, 0x5A);
        const TPixelPicture picture = ConvertTGA(image);
        const size_t expected = size_t(3 * 2 * (c.bits / 8));
        ASSERT_EQ(picture.Pixels.size(), expected);
        const size_t bytesPerPixel = size_t(c.bits / 8);
        // Only whole pixels count as converted. At 24 bits with 7 bytes, min(18, 7) / 3 gives 2
        // pixels, so bytes 0 to 5 are 0x5A and bytes 6 to 17 are zero; the seventh input byte is
        // half a pixel's start and is dropped.
        const size_t converted = c.bits == 16 ? 0 : std::min(expected, c.bufferBytes) / bytesPerPixel;
        for (size_t i = 0; i < expected; ++i)
            EXPECT_EQ(picture.Pixels[i], i < converted * bytesPerPixel ? 0x5A : 0) << "byte " << i;
    }
}

//----------------------------------------------------------------------------------------------------------
// Sizes, short blocks and refusals

TEST(TgaLoader, APixelBlockShorterThanTheHeaderPromisesIsADamagedFile) {
    struct Case {
        int width, height, bits;
        size_t stored;
        const char* warning; // after "tga: short.tga: "
    };
    // The promised size is width x height x bytes per pixel: 2 x 2 x 3 = 12, and 8192 x 8192 x 4 =
    // 268435456, which just meets the default byte limit and so gets as far as the check against
    // the bytes that follow.
    const Case cases[] = {
        {2, 2, 24, 5,
         "refused, the file is damaged: its header promises 12 bytes of pixels (2 x 2 at 24 bits) and 5 follow"},
        {2, 2, 24, 0,
         "refused, the file is damaged: its header promises 12 bytes of pixels (2 x 2 at 24 bits) and 0 follow"},
        // A small file claiming the largest picture the limits allow: refused before 256 MB are allocated.
        {8192, 8192, 32, 393216,
         "refused, the file is damaged: its header promises 268435456 bytes of pixels (8192 x 8192 at 32 "
         "bits) and 393216 follow"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << ", " << c.stored << " bytes");
        const std::vector<uint8_t> bytes = TgaBytes(c.width, c.height, c.bits, std::vector<uint8_t>(c.stored, 9));
        testing::internal::CaptureStderr();
        EXPECT_EQ(ReadBytes(bytes, "short.tga"), nullptr);
        // The whole captured text is compared, so a second line or a different file name fails the
        // test too.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string("tga: short.tga: ") + c.warning + "\n");
    }
    // Bytes beyond the block are not its business.
    auto image = ReadBytes(TgaBytes(2, 2, 24, std::vector<uint8_t>(13, 9)), "long.tga");
    // Thirteen bytes follow a header that needs twelve. The extra one is neither an error nor part
    // of the image.
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->Pixels, std::vector<uint8_t>(12, 9));
}

TEST(TgaLoader, RefusesEveryUnsupportedVariantNamingTheReason) {
    struct Case {
        const char* what;
        size_t offset; // header byte to overwrite
        std::vector<uint8_t> value;
        const char* reason;
    };
    // Each value is written over a valid header from the given offset on. Sizes are little-endian:
    // FF FF reads as -1 and 00 80 as -32768. The four bytes of the last case start at 12 and run
    // through the width into the height, making both 32767.
    const Case cases[] = {
        {"image ID field", 0, {4}, "image ID field"},
        {"colour map", 1, {1}, "colour maps"},
        {"colour-mapped type", 2, {1}, "image type 1"},
        {"run-length true colour", 2, {10}, "run-length compression"},
        {"run-length grey", 2, {11}, "run-length compression"},
        {"no image data", 2, {0}, "image type 0"},
        {"top-left origin", 17, {0x20}, "top-left origin"},
        {"16 bits", 16, {16}, "16 bits per pixel"},
        {"0 bits", 16, {0}, "0 bits per pixel"},
        {"zero width", 12, {0, 0}, "size 0 x 2"},
        {"zero height", 14, {0, 0}, "size 2 x 0"},
        {"width -1 (signed 16 bits)", 12, {0xFF, 0xFF}, "size -1 x 2"},
        {"height -32768 (signed 16 bits)", 14, {0x00, 0x80}, "size 2 x -32768"},
        {"size beyond the limit", 12, {0xFF, 0x7F, 0xFF, 0x7F}, "size 32767 x 32767 is wider or taller"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starting from a good 2 x 2 picture at 24 bits leaves the overwritten field as the one
        // cause of the refusal. Its 30 bytes are enough for the highest offset used, 17.
        std::vector<uint8_t> bytes = SolidTgaBytes(2, 2, 24, 1, 2, 3);
        std::copy(c.value.begin(), c.value.end(), bytes.begin() + static_cast<std::ptrdiff_t>(c.offset));
        testing::internal::CaptureStderr();
        EXPECT_EQ(ReadBytes(bytes, "odd.tga"), nullptr);
        const std::string warning = testing::internal::GetCapturedStderr();
        EXPECT_THAT(warning, HasSubstr("tga: odd.tga: refused"));
        EXPECT_THAT(warning, HasSubstr(c.reason));
        // One refusal gives one line, even where the changed header would break more than one
        // rule.
        EXPECT_EQ(std::count(warning.begin(), warning.end(), '\n'), 1);
    }
}

TEST(TgaLoader, HeadersDeclaringMoreThanTheLimitsAreRefusedBeforeAnythingIsAllocated) {
    // Only the 18 header bytes are given: what is refused is what the header declares, not what the input
    // holds. Within the limits the short block makes it a damaged file.
    struct Case {
        int width, height, bits;
        TTGALimits limits;
        const char* warning; // after "tga: big.tga: "
    };
    // The first number bounds the sides in pixels, the second the pixel block in bytes, as the
    // last cases show: 9 pixels are more than 8, and 72 bytes are more than 64.
    const TTGALimits small{8, 64};
    // Both limits are inclusive: 8 x 2 at 32 bits is 8 wide and exactly 64 bytes, so it passes
    // them and fails on its missing pixels. One row more than 8192 adds 8192 x 4 = 32768 bytes and
    // goes over. The first case breaks both limits, and its warning names the sides, so these are
    // checked before the bytes.
    const Case cases[] = {
        {32767, 16384, 32, {}, "refused, size 32767 x 16384 is wider or taller than 16384 pixels"},
        {16385, 1, 8, {}, "refused, size 16385 x 1 is wider or taller than 16384 pixels"},
        {1, 16385, 8, {}, "refused, size 1 x 16385 is wider or taller than 16384 pixels"},
        {8192,
         8193,
         32,
         {},
         "refused, size 8192 x 8193 at 32 bits needs 268468224 bytes, more than 268435456"},
        {8, 2, 32, small,
         "refused, the file is damaged: its header promises 64 bytes of pixels (8 x 2 at 32 bits) and 0 follow"},
        {8, 3, 24, small, "refused, size 8 x 3 at 24 bits needs 72 bytes, more than 64"},
        {9, 1, 8, small, "refused, size 9 x 1 is wider or taller than 8 pixels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " x " << c.bits);
        const std::vector<uint8_t> header = TgaBytes(c.width, c.height, c.bits, {});
        TMemoryStream stream(header.data(), header.size());
        testing::internal::CaptureStderr();
        auto image = ReadTGAStream(stream, "big.tga", c.limits);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string("tga: big.tga: ") + c.warning + "\n");
        const bool accepted = std::string(c.warning).rfind("refused", 0) != 0;
        ASSERT_EQ(image != nullptr, accepted);
        if (accepted) {
            EXPECT_EQ(image->Pixels, std::vector<uint8_t>(size_t(c.width * c.height * c.bits / 8), 0));
        }
    }
}

TEST(TgaLoader, SizesAreSignedSixteenBitLittleEndian) {
    struct Case {
        uint8_t low, high;
        int16_t width;
    };
    // The width is low + 256 x high, so 01 01 is 257. Read in the wrong order, 03 00 would be 768
    // and the three stored bytes would be too few.
    const Case cases[] = {{0x03, 0x00, 3}, {0x00, 0x01, 256}, {0x01, 0x01, 257}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        // The header is made for 1 x 1 and its width bytes are replaced below. The block already
        // has the bytes the new width needs, since the height stays 1 and a grey pixel is one
        // byte.
        std::vector<uint8_t> bytes = TgaBytes(1, 1, 8, std::vector<uint8_t>(size_t(c.width), 7));
        bytes[12] = c.low;
        bytes[13] = c.high;
        auto image = ReadBytes(bytes);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->Width, c.width);
        EXPECT_EQ(image->Pixels.size(), size_t(c.width));
    }
}

TEST(TgaLoader, PictureByteSizeChecksOverflow) {
    struct Case {
        int32_t width, height;
        int bits;
        bool fits;
        int32_t size;
    };
    // The size must fit a signed 32-bit number, at most 2147483647. 32767 x 32767 fits at 8 bits
    // but not three times over; 65536 x 32768 is exactly one too many, and 46341 is the smallest
    // side whose square, 2147488281, goes over. A negative side fails, while a zero side fits with
    // size 0.
    const Case cases[] = {
        {512, 256, 24, true, 393216}, {32767, 32767, 8, true, 1073676289}, {32767, 32767, 24, false, 0},
        {65536, 32768, 8, false, 0},  {46341, 46341, 8, false, 0},         {-1, 4, 8, false, 0},
        {0, 1000, 32, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " x " << c.bits);
        int32_t size = 0;
        EXPECT_EQ(PictureByteSize(c.width, c.height, c.bits, size), c.fits);
        // The size is looked at only on success; what a failed call leaves in it is not part of
        // the contract tested here.
        if (c.fits) {
            EXPECT_EQ(size, c.size);
        }
    }
}

//----------------------------------------------------------------------------------------------------------
// Files

TEST(TgaLoader, ReadsFilesAndGivesNothingForMissingTruncatedOrUnreadableOnes) {
    TScratchFolder scratch("vellum-tga");
    // Stop here without a folder: an empty path would make the names below relative and put the
    // files into the current directory.
    ASSERT_FALSE(scratch.Path.empty());
    const std::filesystem::path dir = scratch.Path;
    const std::string good = (dir / "good.tga").string();
    const std::string truncated = (dir / "truncated.tga").string();
    // The fixture takes R, G, B, A and stores 7, 8, 9, 6. The converter has to bring back 9, 8, 7,
    // 6 for each of the three pixels.
    WriteBytes(good, SolidTgaBytes(3, 1, 32, 9, 8, 7, 6));
    WriteBytes(truncated, std::vector<uint8_t>(10, 0));

    auto image = ReadTGAFile(good);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(ConvertTGA(*image).Pixels, (std::vector<uint8_t>{9, 8, 7, 6, 9, 8, 7, 6, 9, 8, 7, 6}));

    testing::internal::CaptureStderr();
    EXPECT_EQ(ReadTGAFile((dir / "missing.tga").string()), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), ""); // the caller names the missing picture
    // Anything but a regular file is refused at once: a FIFO would wait for a writer.
    TFifoFile fifo((dir / "fifo.tga").string());
    ASSERT_TRUE(fifo.IsMade());
    const std::string loop = (dir / "loop.tga").string();
    // A link that points to itself can never be resolved, so opening it fails with the system's
    // error for too many links.
    ASSERT_EQ(symlink(loop.c_str(), loop.c_str()), 0);
    struct Case {
        std::string name;
        const char* warning;
    };
    // The cases fail at different points: too few header bytes, the wrong kind of file, a path
    // that cannot be opened, and a read that reports an error. Each must give its own text, with
    // the path as the name.
    const Case cases[] = {
        {truncated, "refused, the header is shorter than 18 bytes"},
        {dir.string(), "refused, a directory, not a file"},
        {fifo.GetPath(), "refused, not a regular file"},
        {loop, "refused, too many levels of symbolic links"},
        // Reading there fails at once (nothing is mapped at address 0): a read error, not a short file.
        {"/proc/self/mem", "refused, Stream read error in /proc/self/mem at byte 0: Input/output error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::internal::CaptureStderr();
        // The read runs inside the FIFO's guard for each case, so a reader that opens before
        // checking the file type fails the test and does not hang it.
        EXPECT_TRUE(fifo.ReturnsWithoutWaiting([&] { EXPECT_EQ(ReadTGAFile(c.name), nullptr); }))
            << "waited on the FIFO";
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "tga: " + c.name + ": " + c.warning + "\n");
    }
    std::filesystem::remove_all(dir);
}
