// The whole show drawn through FixedGL (vellum_capture --gl fixedgl) against the fixed-function pipeline:
// at times spread over every part the two pictures agree within the show's tolerance, and the layer meets
// nothing it does not cover on the way.
#include "tests/fixedgl/ComparePictures.h"
#include "tests/support/RunCommand.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A capture's picture as the comparison takes it (RGBA; the row order does not matter to it).
TPicture ReadPicture(const std::string& fileName) {
    TPicture picture;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, fileName.c_str())) return picture;
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return picture;
    picture.Width = static_cast<int>(image.width);
    picture.Height = static_cast<int>(image.height);
    picture.Rgba = std::move(pixels);
    return picture;
}

// More than one colour: a blank picture on both sides would agree without showing anything.
bool ShowsSomething(const TPicture& picture) {
    for (size_t i = 4; i < picture.Rgba.size(); i += 4)
        for (int c = 0; c < 3; ++c)
            if (picture.Rgba[i + c] != picture.Rgba[c]) return true;
    return false;
}

struct TCapture {
    int ExitCode = -1;
    std::string Errors;
};

TCapture Capture(const std::string& arguments, const std::string& errors) {
    TCapture run;
    run.ExitCode = RunCommand("cd \"" + RunDir() + "\" && ./vellum_capture " + arguments + " 2>\"" + errors +
                              "\" >/dev/null")
                       .ExitCode;
    run.Errors = Slurp(errors);
    return run;
}

// The lines a run logged under a tag ("fixedgl: ..."), the progress lines' carriage returns aside.
std::vector<std::string> LinesTagged(const std::string& errors, const std::string& tag) {
    std::vector<std::string> lines;
    std::string text = errors;
    for (char& c : text)
        if (c == '\r') c = '\n';
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(tag, 0) == 0) lines.push_back(line);
    return lines;
}

// Times across the show (centiseconds) and what is on screen then.
const struct {
    int Time;
    const char* Showing;
} kShowTimes[] = {
    {600, "picture layers: Back2 and Front"},
    {1000, "picture layers: Back1, Back2 and Front"},
    {1550, "the grid under the flash at its start"},
    {2000, "the grid"},
    {2700, "the grid and the speaker"},
    {3100, "the tubes under the flash at their start"},
    {3800, "the tubes"},
    {4650, "KretsBak, KretsFram and the speaker under the long flash"},
    {5500, "KretsBak, KretsFram and the speaker"},
    {6500, "Quill1"},
    {7200, "Quill2 over Back2"},
    {7750, "the grid and the tubes"},
    {8500, "the grid and the tubes, later"},
    {9650, "Quill1 again (its densest lines)"},
    {10300, "Back2, Front and the speaker"},
    {11000, "the credits over KretsBak and KretsFram"},
    {12000, "the credits, later"},
};

// The one approximation the show meets: GL_CLAMP's border colour (the engine's non-repeating textures)
// never reaches the screen there.
const char* const kExpectedLayerLines[] = {
    "fixedgl: glTexParameteri: GL_CLAMP is drawn as GL_CLAMP_TO_EDGE: the border colour does not show",
};

} // namespace

TEST(FixedGLCapture, TheShowThroughFixedGLMatchesTheFixedFunctionPipeline) {
    ASSERT_FALSE(RunDir().empty());
    TScratchFolder scratch("vellum-fixedgl-capture");
    const std::string system = scratch.Path + "/system", fixedgl = scratch.Path + "/fixedgl";
    std::string times;
    for (const auto& t : kShowTimes)
        times += " --time " + std::to_string(t.Time);
    const TCapture plain = Capture(times + " --out " + system, scratch.Path + "/system.log");
    ASSERT_EQ(plain.ExitCode, 0) << plain.Errors;
    const TCapture through =
        Capture("--gl fixedgl" + times + " --out " + fixedgl, scratch.Path + "/fixedgl.log");
    ASSERT_EQ(through.ExitCode, 0) << through.Errors;

    // Nothing the layer does not cover, and nothing from the binding's stand-ins.
    std::vector<std::string> expected(std::begin(kExpectedLayerLines), std::end(kExpectedLayerLines));
    EXPECT_EQ(LinesTagged(through.Errors, "fixedgl:"), expected) << through.Errors;
    EXPECT_TRUE(LinesTagged(through.Errors, "gl:").empty()) << through.Errors;
    EXPECT_TRUE(LinesTagged(plain.Errors, "fixedgl:").empty()) << plain.Errors;

    bool anyDifference = false;
    for (size_t k = 0; k < std::size(kShowTimes); ++k) {
        char name[16];
        std::snprintf(name, sizeof name, "/%06zu.png", k);
        const TPicture a = ReadPicture(system + name), b = ReadPicture(fixedgl + name);
        ASSERT_FALSE(a.Rgba.empty() || b.Rgba.empty()) << "no picture at " << kShowTimes[k].Time;
        EXPECT_TRUE(ShowsSomething(a)) << kShowTimes[k].Time << " cs shows one colour only";
        const TPictureDifference d = Compare(a, b);
        anyDifference = anyDifference || d.Largest > 0;
        std::printf("fixedgl show %5d cs  mean %.3f/255, far %.4f %%, largest %3d/255  %s\n",
                    kShowTimes[k].Time, d.MeanAbsolute, 100.0 * d.FarFraction, d.Largest,
                    kShowTimes[k].Showing);
        EXPECT_TRUE(WithinTolerance(d))
            << kShowTimes[k].Time << " cs (" << kShowTimes[k].Showing << "): mean " << d.MeanAbsolute
            << "/255, " << 100.0 * d.FarFraction << " % of pixels more than 16/255 off";
    }
    // Two renderers never agree to the last bit over a whole show: equal pictures mean the option was
    // ignored and both runs drew with the system's GL.
    EXPECT_TRUE(anyDifference) << "--gl fixedgl drew exactly what the system's GL drew";
}

TEST(FixedGLCapture, WithoutThePlugInsBuiltForFixedGLItSaysSoAndDrawsNothing) {
    // A copy of the program alone: no fixedgl folder beside it.
    TScratchFolder scratch("vellum-fixedgl-missing");
    fs::copy_file(RunDir() + "/vellum_capture", scratch.Path + "/vellum_capture");
    const std::string out = scratch.Path + "/out";
    const TCommandRun run = RunCommand("cd \"" + RunDir() + "\" && \"" + scratch.Path +
                                       "/vellum_capture\" --gl fixedgl --time 0 --out \"" + out + "\" 2>&1");
    EXPECT_EQ(run.ExitCode, 1) << run.Output;
    EXPECT_NE(run.Output.find("capture: --gl fixedgl: fxPlug.so is not in " + scratch.Path + "/fixedgl"),
              std::string::npos)
        << run.Output;
    EXPECT_FALSE(fs::exists(out));
}
