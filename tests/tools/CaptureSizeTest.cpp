// Captures of any size, supersampled, and in segments: the layout and the filter on their own, then the real
// program: the show's size unchanged, a larger size the same picture made sharper, supersampled pictures in
// every mode, segments that join into the single run's frames, and a join that refuses a missing or damaged
// segment.
#include "tools/capture/CaptureSize.h"

#include "tests/support/RunCommand.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"
#include "tools/capture/ContactSheet.h"
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

TEST(CaptureSize, ThePictureFitsCentredAtFourToThree) {
    struct TCase {
        int W, H, N;
        int PictureW, PictureH, Left, Top;
    } cases[] = {
        {800, 600, 1, 800, 600, 0, 0},       {1920, 1080, 2, 1440, 1080, 240, 0},
        {3840, 2160, 4, 2880, 2160, 480, 0}, {1600, 1200, 1, 1600, 1200, 0, 0},
        {800, 800, 1, 800, 600, 0, 100},     {1000, 562, 1, 749, 562, 125, 0},
    };
    for (const TCase& c : cases) {
        const TCaptureSize s = TCaptureSize::Fit(c.W, c.H, c.N);
        EXPECT_EQ(s.PictureWidth, c.PictureW) << c.W << "x" << c.H;
        EXPECT_EQ(s.PictureHeight, c.PictureH) << c.W << "x" << c.H;
        EXPECT_EQ(s.Left, c.Left) << c.W << "x" << c.H;
        EXPECT_EQ(s.Top, c.Top) << c.W << "x" << c.H;
        EXPECT_EQ(s.RenderWidth, c.PictureW * c.N);
        EXPECT_FLOAT_EQ(s.GetPixelScale(), float(c.PictureH * c.N) / 600.0f);
    }
}

// A read-back (bottom-up RGBA) of `size` from a function of the sample's column and row from the top.
template <class F> std::vector<uint8_t> ReadBack(const TCaptureSize& size, F level) {
    std::vector<uint8_t> pixels(size.GetReadBackBytes());
    for (int y = 0; y < size.RenderHeight; ++y)
        for (int x = 0; x < size.RenderWidth; ++x)
            for (int c = 0; c < 4; ++c)
                pixels[(size_t(size.RenderHeight - 1 - y) * size.RenderWidth + x) * 4 + c] = level(x, y, c);
    return pixels;
}

TEST(CaptureSize, SupersamplesAverageInLinearLightAndKeepEvenAreas) {
    // 2 x 2 samples a pixel in a 64 x 48 picture centred in 80 x 48: bars of 8 either side.
    const TCaptureSize size = TCaptureSize::Fit(80, 48, 2);
    std::vector<uint8_t> rgb(size.GetFrameBytes(), 99);
    // Every level, each filling whole pixels: it comes back as it was.
    auto even = ReadBack(size, [](int x, int y, int c) { return uint8_t((x / 2 + y / 2 * 64 + c) % 256); });
    FilterFrame(size, even.data(), 0, 2, rgb.data());
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 80; ++x) {
            const uint8_t* p = &rgb[(size_t(y) * 80 + x) * 3];
            if (x < 8 || x >= 72) {
                EXPECT_EQ(p[0] + p[1] + p[2], 0) << "bar at " << x << "," << y;
                continue;
            }
            EXPECT_EQ(p[0], uint8_t(((x - 8) + y * 64) % 256)) << x << "," << y;
            EXPECT_EQ(p[2], uint8_t(((x - 8) + y * 64 + 2) % 256)) << x << "," << y;
        }
    }
    // White over half of each pixel's samples: half the light, which sRGB writes as 188, not 128.
    auto half = ReadBack(size, [](int x, int, int) { return uint8_t(x % 2 ? 255 : 0); });
    FilterFrame(size, half.data(), 0, 2, rgb.data());
    EXPECT_EQ(rgb[(size_t(10) * 80 + 20) * 3], 188);
}

// The real program in the run directory, its frames read back as raw RGB through ffmpeg.
class CaptureSizes : public ::testing::Test {
protected:
    int Capture(const std::string& arguments) const {
        return CommandExitCode(std::system(("cd '" + RunDir() + "' && ./vellum_capture " + arguments +
                                            " 2>>" + Out + "/stderr.txt >/dev/null")
                                               .c_str()));
    }
    std::string Errors() const { return Slurp(Out + "/stderr.txt"); }
    // Every frame of a video or a folder of numbered pictures, as raw RGB.
    std::string Frames(const std::string& source) const {
        const std::string input = fs::is_directory(source) ? source + "/%06d.png" : source;
        const std::string raw = Out + "/frames.rgb";
        std::system(("ffmpeg -v error -y -i '" + input + "' -f rawvideo -pix_fmt rgb24 " + raw).c_str());
        std::string frames = Slurp(raw);
        fs::remove(raw);
        return frames;
    }
    TScratchFolder Scratch{"vellum-capture-size"};
    std::string Out = Scratch.Path;
};

// Mean level of a frame, and of its pixels above a brightness (the lines).
struct TLevels {
    double Mean = 0, Bright = 0;
};
TLevels Levels(const std::string& rgb) {
    TLevels l;
    for (unsigned char c : rgb) {
        l.Mean += c;
        l.Bright += c > 160;
    }
    l.Mean /= double(rgb.size()), l.Bright /= double(rgb.size());
    return l;
}

TEST_F(CaptureSizes, TheShowsSizeIsTodaysPictureAndALargerOneTheSamePictureSharper) {
    // 94 s: the quills, wide smooth lines and points drawn by the plug-in.
    ASSERT_EQ(Capture("--time 9400 --out " + Out + "/plain"), 0) << Errors();
    ASSERT_EQ(Capture("--time 9400 --size 800x600 --out " + Out + "/800"), 0) << Errors();
    EXPECT_TRUE(Slurp(Out + "/plain/000000.png") == Slurp(Out + "/800/000000.png"));
    ASSERT_EQ(Capture("--time 9400 --size 1600x1200 --out " + Out + "/1600"), 0) << Errors();
    ASSERT_EQ(Capture("--time 9400 --supersample 2 --out " + Out + "/ss2"), 0) << Errors();
    const std::string small = Frames(Out + "/plain"), large = Frames(Out + "/1600"),
                      ss2 = Frames(Out + "/ss2");
    ASSERT_EQ(small.size(), 800u * 600 * 3);
    ASSERT_EQ(large.size(), 1600u * 1200 * 3);
    // Supersampling 2 x 2 is the 1600 x 1200 picture filtered down: the same 2 x 2 averages of it.
    const TCaptureSize size = TCaptureSize::Fit(800, 600, 2);
    std::vector<uint8_t> readBack(size.GetReadBackBytes()), filtered(size.GetFrameBytes());
    for (int y = 0; y < 1200; ++y)
        for (int x = 0; x < 1600; ++x)
            for (int c = 0; c < 3; ++c)
                readBack[(size_t(1199 - y) * 1600 + x) * 4 + c] =
                    uint8_t(large[(size_t(y) * 1600 + x) * 3 + c]);
    FilterFrame(size, readBack.data(), 0, 2, filtered.data());
    EXPECT_TRUE(ss2 == std::string(filtered.begin(), filtered.end())) << "--supersample 2 against 1600x1200";
    // Close to the 800 x 600 picture, and its lines as wide: as much light, as many bright pixels.
    const TLevels a = Levels(small), b = Levels(ss2);
    EXPECT_NEAR(b.Mean, a.Mean, 0.05 * a.Mean);
    EXPECT_GT(b.Bright, 0.8 * a.Bright) << "lines thinner at 1600x1200";
    double difference = 0;
    for (size_t i = 0; i < small.size(); ++i)
        difference += std::abs(int(uint8_t(small[i])) - int(uint8_t(ss2[i])));
    EXPECT_LT(difference / double(small.size()), 12.0);
}

TEST_F(CaptureSizes, AFolderAndAContactSheetTakeTheSupersampledPictures) {
    // The pictures at single times, supersampled and not: they differ (the samples are taken), and the
    // other modes show the supersampled ones.
    const std::string times = "--time 9400 --time 6000 --time 12000";
    ASSERT_EQ(Capture(times + " --out " + Out + "/plain"), 0) << Errors();
    ASSERT_EQ(Capture(times + " --supersample 2 --out " + Out + "/ss2"), 0) << Errors();
    const std::string plain = Frames(Out + "/plain"), ss2 = Frames(Out + "/ss2");
    const size_t frameBytes = 800u * 600 * 3;
    ASSERT_EQ(ss2.size(), 3 * frameBytes);
    EXPECT_FALSE(plain == ss2);

    // A folder from 94 s: its first picture is the one at 94 s.
    ASSERT_EQ(Capture("--from 9400 --to 9420 --fps 10 --supersample 2 --out " + Out + "/folder"), 0)
        << Errors();
    EXPECT_TRUE(fs::exists(Out + "/folder/000001.png"));
    EXPECT_TRUE(Slurp(Out + "/folder/000000.png") == Slurp(Out + "/ss2/000000.png"));

    // A sheet every 60 s (0, 60 and 120 s): the thumbnails of the supersampled pictures at those times.
    ASSERT_EQ(Capture("--time 0 --supersample 2 --out " + Out + "/zero"), 0) << Errors();
    ASSERT_EQ(Capture("--contact-sheet " + Out + "/sheet.png --every 60 --supersample 2"), 0) << Errors();
    const std::string zero = Frames(Out + "/zero");
    const std::string pictures[] = {zero, ss2.substr(frameBytes, frameBytes), ss2.substr(2 * frameBytes)};
    TContactSheet expected(3, 6);
    for (int k = 0; k < 3; ++k)
        expected.Place(k, std::vector<uint8_t>(pictures[k].begin(), pictures[k].end()), TCaptureSize{},
                       60.0 * k);
    const std::string sheet = Frames(Out + "/sheet.png");
    ASSERT_EQ(sheet.size(), expected.GetPixels().size());
    EXPECT_TRUE(sheet == std::string(expected.GetPixels().begin(), expected.GetPixels().end()));
}

TEST_F(CaptureSizes, SegmentsJoinIntoTheSingleRunsFramesAndAMissingOrDamagedOneIsNamed) {
    // 30 fps from a time off the 60 fps steps: the segments must replay the video's own frames.
    const std::string range = "--from 5001 --to 5101 --fps 30 --size 320x240 --supersample 2";
    ASSERT_EQ(Capture(range + " --out " + Out + "/single"), 0) << Errors();
    for (int k = 1; k <= 3; ++k)
        ASSERT_EQ(Capture(range + " --segment " + std::to_string(k) + "/3 --out " + Out + "/segments"), 0)
            << Errors();
    ASSERT_EQ(Capture("join " + Out + "/segments --quality lossless --out " + Out + "/joined.mkv"), 0)
        << Errors();
    const std::string single = Frames(Out + "/single");
    ASSERT_EQ(single.size(), 30u * 320 * 240 * 3);
    EXPECT_TRUE(Frames(Out + "/joined.mkv") == single) << "joined frames differ from the single run's";
    // --jobs: the same, in processes of its own.
    ASSERT_EQ(Capture(range + " --jobs 2 --quality lossless --out " + Out + "/jobs.mkv"), 0) << Errors();
    EXPECT_TRUE(Frames(Out + "/jobs.mkv") == single) << "--jobs 2 frames differ from the single run's";
    EXPECT_FALSE(fs::exists(Out + "/.jobs.mkv.segments"));

    // A segment cut short, then missing: named, and nothing under the final name.
    const std::string second = Out + "/segments/segment-2-of-3.mkv";
    fs::resize_file(second, fs::file_size(second) / 2);
    EXPECT_EQ(Capture("join " + Out + "/segments --out " + Out + "/damaged.mp4"), 1);
    EXPECT_NE(Errors().find("segment 2 of 3 is damaged"), std::string::npos) << Errors();
    fs::remove(second);
    EXPECT_EQ(Capture("join " + Out + "/segments --out " + Out + "/missing.mp4"), 1);
    EXPECT_NE(Errors().find("segment 2 of 3 is missing"), std::string::npos) << Errors();
    for (const auto& entry : fs::directory_iterator(Out)) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name.find("damaged") == std::string::npos && name.find("missing") == std::string::npos)
            << name << " left behind";
    }
}

} // namespace
