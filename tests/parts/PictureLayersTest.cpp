// Tests of the picture layers: each part renders on a real context and the frame is read back.
#include "tests/engine/TgaFixture.h"

#include "engine/GLError.h"
#include "parts/PictureLayers.h"
#include "platform/MessageBox.h"
#include "tests/support/GLTestContext.h"
#include "tests/support/ScratchFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using TRgb = std::array<int, 3>;
using TPartFactory = std::function<std::unique_ptr<TDemoPartClass>()>;

// Wraps the construction of one part type in a callable, so that a table of cases can hold parts
// of different classes in one field. Each call builds a new part, so no state carries over from
// one case to the next.
template <class T> TPartFactory Make() {
    return [] { return std::make_unique<T>(); };
}

// A picture of w x h pixels where stored rows before splitRow take the first colour, the rest the second
// (or, with byColumn, columns before the split). Colours are R, G, B, A.
std::vector<uint8_t> SplitTga(int width, int height, int bits, bool byColumn, int split,
                              std::array<uint8_t, 4> first, std::array<uint8_t, 4> second) {
    // Pixels go in row by row, in the B, G, R order that a TGA file stores. At 24 bits the fourth
    // component of the colour is dropped, so its alpha has no effect there.
    std::vector<uint8_t> pixels;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // With split 32 in a 64 pixel wide picture and byColumn set, x from 0 to 31 takes the
            // first colour and x from 32 to 63 the second. Without byColumn the same test runs on
            // the stored row.
            const auto& c = (byColumn ? x : y) < split ? first : second;
            pixels.insert(pixels.end(), {c[2], c[1], c[0]});
            if (bits == 32) pixels.push_back(c[3]);
        }
    }
    return TgaBytes(width, height, bits, pixels);
}

// Gives each test a GL context, an empty list of reported messages and a scratch working
// directory, and puts the process-wide reporter and directory back afterwards. Parts are locals of
// the test bodies, so they are destroyed before TearDown and while the GL member still exists.
class PictureLayersTest : public testing::Test {
protected:
    void SetUp() override {
        // The reporter is process-wide and this one captures the fixture, so TearDown must put the
        // previous one back before the fixture is destroyed.
        PreviousReporter = SetMessageReporter([this](const std::string& caption, const std::string& text) {
            Errors.push_back(caption + ": " + text);
        });
        // Saved before the assertion below, because TearDown runs even when SetUp fails fatally
        // and needs the real directory to go back to.
        Previous = std::filesystem::current_path();
        ASSERT_FALSE(Scratch.Path.empty());
        std::filesystem::current_path(Scratch.Path); // the parts load their pictures by name from here
        // The sample positions in the tests refer to this viewport: (400, 300) is its centre, x =
        // 200 and 600 lie in the left and right halves, y = 150 and 450 in the lower and upper
        // ones.
        glViewport(0, 0, 800, 600);
    }
    void TearDown() override {
        // Checked here for every test of the fixture, so a message sent to the reporter fails a
        // test even if its body never looks at Errors.
        EXPECT_THAT(Errors, testing::IsEmpty());
        SetMessageReporter(PreviousReporter);
        std::filesystem::current_path(Previous);
    }

    // Tests that supply a picture write its file before calling this, so that it is in place by
    // the time the part is built and Init runs.
    std::unique_ptr<TDemoPartClass> Start(const TPartFactory& factory) {
        std::unique_ptr<TDemoPartClass> part = factory();
        part->Init(Record);
        return part;
    }

    // Fills the colour buffer and sets the depth buffer to 0.25.
    static void FillBuffers(const TRgb& colour) {
        glClearColor(colour[0] / 255.0f, colour[1] / 255.0f, colour[2] / 255.0f, 1.0f);
        glClearDepth(0.25);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // Back to the GL default, so that a depth clear made by the part leaves 1.0, which can be
        // told apart from the 0.25 filled in here. The clear colour is not put back, so a test
        // that needs another one must set it after this call.
        glClearDepth(1.0);
    }
    // Window coordinates, origin at the bottom left.
    static TRgb PixelAt(int x, int y) {
        uint8_t rgba[4] = {};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return {rgba[0], rgba[1], rgba[2]};
    }
    static float DepthAt(int x, int y) {
        // Lies outside the 0 to 1 range of depth values, so a read that failed cannot pass for a
        // real depth.
        float depth = -1.0f;
        glReadPixels(x, y, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
        return depth;
    }

    // Declared first, so the context is created before the other members and destroyed after them.
    TGLTestContext GL;
    TDemoContext Record;
    TMessageReporter PreviousReporter;
    std::vector<std::string> Errors;
    std::filesystem::path Previous;
    TScratchFolder Scratch{"vellum-layers"};
};

// Allows each channel to be off by 3 of 255, which absorbs the rounding of blending into an 8-bit
// buffer. An expected 128 accepts 125 to 131.
MATCHER_P(NearColour, expected, "") {
    for (size_t i = 0; i < 3; ++i)
        if (std::abs(arg[i] - expected[i]) > 3) return false;
    return true;
}

// One step of a signal scenario: a signal, or a paint and the colour then seen over black.
struct TStep {
    // Selects how value is read. For a signal step the colour stays zero and is not looked at.
    bool paint;
    double value; // signal value or paint time
    TRgb colour;
};
TStep Signal(double value) {
    return {false, value, {}};
}
TStep Paint(double time, TRgb colour) {
    return {true, time, colour};
}
// The colour that white at this opacity gives over black, rounded to the nearest step: 0.5 gives
// 128 and 0.2 gives 51.
TRgb Grey(double alpha) {
    return {int(alpha * 255 + 0.5), int(alpha * 255 + 0.5), int(alpha * 255 + 0.5)};
}
// Full red and green without blue, so over black the blue channel stays 0 at any opacity and tells
// yellow from white.
TRgb Yellow(double alpha) {
    return {int(alpha * 255 + 0.5), int(alpha * 255 + 0.5), 0};
}

// The steps run in order on one part, so the outcome of a paint depends on the signals and paints
// before it.
struct TScenario {
    const char* what;
    std::vector<TStep> steps;
};

} // namespace

//----------------------------------------------------------------------------------------------------------
// Signals: the fading background and the flash

class SignalScenarioTest : public PictureLayersTest {
protected:
    // Builds a fresh part for each scenario and plays its steps. The frame is filled with black
    // before each paint and the part is told it is not the first layer, so the centre pixel shows
    // what this one paint added.
    void Run(const TPartFactory& factory, const std::vector<TScenario>& scenarios) {
        for (const TScenario& scenario : scenarios) {
            SCOPED_TRACE(scenario.what);
            std::unique_ptr<TDemoPartClass> part = Start(factory);
            for (const TStep& step : scenario.steps) {
                if (!step.paint) {
                    part->Signal(static_cast<float>(step.value));
                    continue;
                }
                SCOPED_TRACE(testing::Message() << "paint at " << step.value);
                FillBuffers({0, 0, 0});
                part->PaintFrame(false, 1.0f, step.value);
                EXPECT_THAT(PixelAt(400, 300), NearColour(step.colour));
            }
        }
    }
};

TEST_F(SignalScenarioTest, BackgroundFadesInAndOutOverTheSignalledDurations) {
    WriteBytes("bg.tga", SolidTgaBytes(16, 8, 24, 255, 255, 255)); // white: the red channel is the alpha
    // A signal carries no time, so a fade is expected to start at the first paint after it: 300
    // signalled, painted at 1000, is half way at 1150. In the third-signal scenario the fade-out
    // starts at 1200 and keeps that start when the duration becomes 400: at 1300 it is 1 - 100/200
    // = 0.5, at 1400 it is 1 - 200/400 = 0.5 again, and at 1600 it reaches 0.
    Run(Make<TBG>(),
        {
            {"no signal: invisible", {Paint(1000, Grey(0))}},
            {"first signal 300 at 1000",
             {Signal(300), Paint(1000, Grey(0)), Paint(1150, Grey(0.5)), Paint(1300, Grey(1)),
              Paint(1400, Grey(1))}},
            {"second signal while fading in starts the fade-out from full",
             {Signal(300), Paint(1000, Grey(0)), Paint(1100, Grey(1 / 3.0)), Signal(200),
              Paint(1200, Grey(1)), Paint(1300, Grey(0.5)), Paint(1400, Grey(0)), Paint(1500, Grey(0))}},
            {"two signals before a paint: one fade-in with the last duration",
             {Signal(300), Signal(100), Paint(1000, Grey(0)), Paint(1050, Grey(0.5)), Paint(1100, Grey(1))}},
            {"a third signal changes the running fade-out's duration",
             {Signal(100), Paint(1000, Grey(0)), Paint(1100, Grey(1)), Signal(200), Paint(1200, Grey(1)),
              Paint(1300, Grey(0.5)), Signal(400), Paint(1400, Grey(0.5)), Paint(1600, Grey(0))}},
            {"zero and negative durations complete at once",
             {Signal(0), Paint(1000, Grey(1)), Paint(1001, Grey(1)), Signal(-5), Paint(1002, Grey(0)),
              Paint(1003, Grey(0))}},
        });
}

TEST_F(SignalScenarioTest, FlashIsYellowAboveOneThousandElseWhiteAndFades) {
    // Above 1000 the excess is the duration: 1500 gives yellow over 500, so a flash first painted
    // at 2000 is half gone at 2250. 1000 itself still counts as white over 1000. A flash of zero
    // duration shows nothing even at its first paint, whereas the background's zero-length fade-in
    // is complete there.
    Run(Make<TWhiteFront>(),
        {
            {"before the first signal: nothing visible", {Paint(0, Grey(0)), Paint(500, Grey(0))}},
            {"1500: yellow over 500",
             {Signal(1500), Paint(2000, Yellow(1)), Paint(2250, Yellow(0.5)), Paint(2500, Yellow(0)),
              Paint(2600, Yellow(0))}},
            {"250: white over 250",
             {Signal(250), Paint(2000, Grey(1)), Paint(2125, Grey(0.5)), Paint(2250, Grey(0))}},
            {"exactly 1000: white over 1000", {Signal(1000), Paint(100, Grey(1)), Paint(600, Grey(0.5))}},
            {"a new signal restarts at full opacity",
             {Signal(250), Paint(2000, Grey(1)), Paint(2200, Grey(0.2)), Signal(1100), Paint(2300, Yellow(1)),
              Paint(2350, Yellow(0.5))}},
            {"zero duration: the flash is over at once",
             {Signal(0), Paint(100, Grey(0)), Signal(1000), Paint(200, Grey(1))}},
        });
}

//----------------------------------------------------------------------------------------------------------
// Pictures: opacity, alpha, orientation

TEST_F(PictureLayersTest, EachPictureShowsOverTheFrameByItsAlpha) {
    struct Sample {
        int x, y; // window coordinates, origin bottom left
        TRgb colour;
    };
    struct Case {
        const char* what;
        TPartFactory factory;
        const char* file;
        std::vector<uint8_t> picture;
        TRgb background;
        std::vector<Sample> samples;
    };
    // The alpha of red0 is 0, so where it is drawn the background must stay, and any red in a
    // sample would mean that alpha was ignored.
    const std::array<uint8_t, 4> green50 = {0, 255, 0, 128}, red0 = {255, 0, 0, 0}, blue = {0, 0, 255, 255};
    // Expected values follow source-alpha blending. For Front, green with alpha 128 has opacity
    // 128/255 = 0.502, so over (0, 0, 200) it gives green 255 * 0.502 = 128 and blue 200 * 0.498 =
    // 100. The two frame layers differ on a 24-bit picture: Front shows it opaque, KretsFram not
    // at all.
    const Case cases[] = {
        {"Back2 opaque, own size",
         Make<TBG2>(),
         "bgpic2.tga",
         SolidTgaBytes(100, 60, 24, 10, 200, 30),
         {90, 90, 90},
         {{400, 300, {10, 200, 30}}, {5, 5, {10, 200, 30}}}},
        {"KretsBak opaque",
         Make<TBGkrets>(),
         "kretslopp_bak24.tga",
         SolidTgaBytes(32, 32, 24, 200, 40, 90),
         {90, 90, 90},
         {{400, 300, {200, 40, 90}}}},
        {"Front: first stored rows at the bottom, half alpha",
         Make<TFront>(),
         "bg6.tga",
         SplitTga(64, 64, 32, false, 32, green50, red0),
         {0, 0, 200},
         {{400, 150, {0, 128, 100}}, {400, 450, {0, 0, 200}}}},
        {"Front with a 24-bit picture is opaque",
         Make<TFront>(),
         "bg6.tga",
         SolidTgaBytes(8, 8, 24, 60, 70, 80),
         {0, 0, 200},
         {{400, 300, {60, 70, 80}}}},
        {"KretsFram: first columns at the left",
         Make<TFront2>(),
         "kretslopp_fram.tga",
         SplitTga(64, 64, 32, true, 32, blue, red0),
         {200, 0, 0},
         {{200, 300, {0, 0, 255}}, {600, 300, {200, 0, 0}}}},
        {"KretsFram with a 24-bit picture shows nothing",
         Make<TFront2>(),
         "kretslopp_fram.tga",
         SolidTgaBytes(8, 8, 24, 60, 70, 80),
         {200, 0, 0},
         {{400, 300, {200, 0, 0}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Several cases reuse a file name with another picture, so the file has to be rewritten
        // before the part of this case starts.
        WriteBytes(c.file, c.picture);
        std::unique_ptr<TDemoPartClass> part = Start(c.factory);
        FillBuffers(c.background);
        part->PaintFrame(false, 1.0f, 100.0);
        for (const Sample& s : c.samples) {
            SCOPED_TRACE(testing::Message() << "at " << s.x << ", " << s.y);
            EXPECT_THAT(PixelAt(s.x, s.y), NearColour(s.colour));
        }
    }
}

//----------------------------------------------------------------------------------------------------------
// Clearing and the state a layer leaves

TEST_F(PictureLayersTest, FirstLayerClearsItsBuffersAndEveryLayerLeavesTheLayerMatrices) {
    WriteBytes("bg.tga", SolidTgaBytes(4, 4, 24, 255, 255, 255));
    WriteBytes("bgpic2.tga", SolidTgaBytes(4, 4, 24, 10, 20, 30));
    WriteBytes("kretslopp_bak24.tga", SolidTgaBytes(4, 4, 24, 10, 20, 30));
    // Alpha 0 throughout, so the quads of Front and KretsFram leave the colour buffer as it was
    // and the test can see whether it was cleared.
    WriteBytes("bg6.tga", SolidTgaBytes(4, 4, 32, 255, 255, 255, 0));
    WriteBytes("kretslopp_fram.tga", SolidTgaBytes(4, 4, 32, 255, 255, 255, 0));
    struct Case {
        const char* what;
        TPartFactory factory;
        bool coversColour; // the quad hides whether the colour buffer was cleared
        bool clearsColour;
        bool opaqueFramePicture = false; // KretsFram with a 24-bit picture, whose quad is skipped
    };
    const Case cases[] = {
        {"Back1 before its signal", Make<TBG>(), false, true},
        {"Back2", Make<TBG2>(), true, true},
        {"KretsBak", Make<TBGkrets>(), true, true},
        {"Front", Make<TFront>(), false, false},
        {"KretsFram", Make<TFront2>(), false, false},
        {"KretsFram, 24-bit", Make<TFront2>(), false, false, true},
        {"white before its signal", Make<TWhiteFront>(), false, true},
    };
    // Two colours far apart, so the pixel read after a paint tells a cleared buffer from an
    // untouched one.
    const TRgb background = {40, 80, 120}, clearColour = {200, 0, 200};
    // In GL's column-major order: the diagonal 1, -1, -1, 1 flips y and z, the same matrix as
    // glOrtho(-1, 1, 1, -1, -1, 1).
    const float layerProjection[16] = {1, 0, 0, 0, 0, -1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1};
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (const Case& c : cases) {
        // The file stays 24-bit for the cases that follow, so the 32-bit KretsFram case has to
        // come before this one.
        if (c.opaqueFramePicture) WriteBytes("kretslopp_fram.tga", SolidTgaBytes(4, 4, 24, 255, 255, 255));
        std::unique_ptr<TDemoPartClass> part = Start(c.factory);
        for (bool first : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.what << (first ? ", first" : ", later"));
            FillBuffers(background);
            // Must follow FillBuffers, which sets the clear colour to the background.
            glClearColor(clearColour[0] / 255.0f, 0, clearColour[2] / 255.0f, 1);
            glEnable(GL_DEPTH_TEST);
            glDisable(GL_CULL_FACE);
            // Both matrices start out different from what a layer should leave, so the comparison
            // below can pass only if the layer loaded its own.
            glMatrixMode(GL_PROJECTION);
            glLoadIdentity();
            glScalef(2, 3, 4);
            glMatrixMode(GL_MODELVIEW);
            glLoadIdentity();
            glTranslatef(1, 2, 3);

            part->PaintFrame(first, 1.0f, 100.0);

            // On a later paint 0.25 must survive, which shows that the layer neither cleared the
            // depth buffer nor wrote depth with its quad.
            EXPECT_FLOAT_EQ(DepthAt(400, 300), first ? 1.0f : 0.25f);
            if (!c.coversColour) {
                EXPECT_THAT(PixelAt(400, 300),
                            NearColour(first && c.clearsColour ? clearColour : background));
            }
            float projection[16], modelView[16];
            glGetFloatv(GL_PROJECTION_MATRIX, projection);
            glGetFloatv(GL_MODELVIEW_MATRIX, modelView);
            EXPECT_THAT(projection, testing::Pointwise(testing::FloatEq(), layerProjection));
            EXPECT_THAT(modelView, testing::Pointwise(testing::FloatEq(), identity));
            // Everything else is as before the layer.
            GLint matrixMode = 0;
            glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
            EXPECT_EQ(matrixMode, GL_MODELVIEW);
            EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
            EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
            EXPECT_FALSE(glIsEnabled(GL_BLEND));
            EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
            GLboolean depthMask = GL_FALSE;
            // The next FillBuffers depends on this too, since glClear leaves the depth buffer
            // alone while the mask is off.
            glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
            EXPECT_TRUE(depthMask);
        }
    }
}

// A layer whose quad cannot change a pixel (alpha 0 under source-alpha blending) skips it; the tests above
// show that its clear and matrices stay. Fragments are counted, since the pixels cannot tell.
TEST_F(PictureLayersTest, QuadIsDrawnOnlyWhenItCanChangeAPixel) {
    WriteBytes("bg.tga", SolidTgaBytes(4, 4, 24, 255, 255, 255));
    WriteBytes("bg6.tga", SolidTgaBytes(4, 4, 24, 255, 255, 255));
    struct Case {
        const char* what;
        TPartFactory factory;
        std::vector<std::pair<double, bool>> paints; // negative: a signal of minus that value
        std::vector<uint8_t> framePicture = {};      // "kretslopp_fram.tga"
    };
    // In the Back1 row the signal of 100 takes effect at the paint at 1000, where alpha is still 0
    // and no quad is due; at 1050 it is 0.5. The second signal starts the fade-out at 1100 from
    // full, and at 1200 it is over. The flash is still due at 2249, with 1/250 of its opacity
    // left. The 32-bit KretsFram picture has alpha 0 everywhere and must still be drawn: its
    // format decides, not its pixels.
    const Case cases[] = {
        {"Back1: before, during and after its fades",
         Make<TBG>(),
         {{1000, false},
          {-100, false},
          {1000, false},
          {1050, true},
          {-100, false},
          {1100, true},
          {1200, false}}},
        {"white: before its signal, flashing, faded",
         Make<TWhiteFront>(),
         {{0, false}, {-250, false}, {2000, true}, {2249, true}, {2250, false}}},
        {"Front with a 24-bit picture", Make<TFront>(), {{100, true}}},
        {"KretsFram with a 24-bit picture",
         Make<TFront2>(),
         {{100, false}},
         SolidTgaBytes(4, 4, 24, 9, 9, 9)},
        {"KretsFram with a 32-bit picture",
         Make<TFront2>(),
         {{100, true}},
         SolidTgaBytes(4, 4, 32, 9, 9, 9, 0)},
    };
    GLuint query = 0;
    glGenQueries(1, &query);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty picture means that the case writes no frame file.
        if (!c.framePicture.empty()) WriteBytes("kretslopp_fram.tga", c.framePicture);
        std::unique_ptr<TDemoPartClass> part = Start(c.factory);
        for (const auto& [time, drawn] : c.paints) {
            if (time < 0) {
                part->Signal(static_cast<float>(-time));
                continue;
            }
            SCOPED_TRACE(testing::Message() << "paint at " << time);
            glBeginQuery(GL_SAMPLES_PASSED, query);
            part->PaintFrame(false, 1.0f, time);
            glEndQuery(GL_SAMPLES_PASSED);
            GLuint samples = 0;
            // Asking for GL_QUERY_RESULT waits until the GPU has finished the count, so no polling
            // is needed.
            glGetQueryObjectuiv(query, GL_QUERY_RESULT, &samples);
            EXPECT_EQ(samples > 0, drawn);
        }
    }
    glDeleteQueries(1, &query);
}

// Covers the five layers that load a picture. TearDown adds a condition: the missing file must be
// reported on stderr alone, because a message through the reporter would land in Errors.
TEST_F(PictureLayersTest, MissingPictureIsReportedOnceAndTheLayerStillRuns) {
    struct Case {
        TPartFactory factory;
        const char* file;
    };
    const Case cases[] = {{Make<TBG>(), "bg.tga"},
                          {Make<TBG2>(), "bgpic2.tga"},
                          {Make<TBGkrets>(), "kretslopp_bak24.tga"},
                          {Make<TFront>(), "bg6.tga"},
                          {Make<TFront2>(), "kretslopp_fram.tga"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Starts before the part is built, so that a report made during construction or Init is
        // captured as well.
        testing::internal::CaptureStderr();
        std::unique_ptr<TDemoPartClass> part = Start(c.factory);
        // Makes Back1 visible, so that it has a quad to draw without its picture: with a duration
        // of 100 it is at 0 at time 100, half way at 150 and full at 200.
        part->Signal(100);
        for (double time : {100.0, 150.0, 200.0})
            part->PaintFrame(time == 100.0, 1.0f, time);
        const std::string output = testing::internal::GetCapturedStderr();
        const std::string line = std::string("parts: cannot load picture ") + c.file + "\n";
        // Compares the whole output, so a second report from a later paint, or any other text on
        // stderr, fails the test.
        EXPECT_EQ(output, line);
    }
}
