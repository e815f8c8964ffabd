// The speaker part on a real context: model loading, the shake sequence, the pose and the first-paint clear.
#include "parts/Speaker.h"

#include "engine/Primitive.h"
#include "platform/DemoError.h"
#include "platform/Stream.h"

#include "tests/parts/GeometryPartFixture.h"
#include "tests/support/FifoFile.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace {

// A triangle around the origin, large enough to cover the centre of the view, facing the viewer or turned
// about the vertical axis by `turn` degrees.
void WriteModel(double turn = 0.0) {
    TsgPrimitive model;
    model.SetFormat(PrimitiveFormat::Triangles | PrimitiveFormat::Position3 | PrimitiveFormat::Normal);
    model.SetVertexCount(3);
    const float c = float(std::cos(turn * M_PI / 180.0)), s = float(std::sin(turn * M_PI / 180.0));
    const float corners[3][2] = {{-100, -100}, {100, -100}, {0, 100}};
    for (int i = 0; i < 3; ++i)
        model.SetPosition(i, corners[i][0] * c, corners[i][1], -corners[i][0] * s);
    model.ComputeNormals();
    TFileStream file("gubbe.myformat", TFileMode::Create);
    model.SaveToStream(file, true);
}

} // namespace

using SpeakerTest = GeometryPartTest;

TEST_F(SpeakerTest, UnreadableModelEndsTheProgramNamingTheFile) {
    struct Case {
        const char* what;
        std::function<void()> make;
        std::string error;
    };
    const Case cases[] = {
        {"missing", [] {}, "Cannot open file gubbe.myformat"},
        {"a directory", [] { std::filesystem::create_directory("gubbe.myformat"); },
         "Cannot open file gubbe.myformat: a directory, not a file"},
        {"a FIFO", [] { mkfifo("gubbe.myformat", 0600); },
         "Cannot open file gubbe.myformat: not a regular file"},
        {"a symbolic link to itself",
         [] { std::filesystem::create_symlink("gubbe.myformat", "gubbe.myformat"); },
         "Cannot open file gubbe.myformat: too many levels of symbolic links"},
        {"empty", [] { std::ofstream("gubbe.myformat", std::ios::binary); },
         "Stream read error in gubbe.myformat: the file ends at byte 0"},
        {"cut inside the counts",
         [] {
             WriteModel();
             std::filesystem::resize_file("gubbe.myformat", 20);
         },
         "Stream read error in gubbe.myformat: the file ends at byte 20"},
        {"negative vertex count",
         [] {
             WriteModel();
             std::fstream file("gubbe.myformat", std::ios::binary | std::ios::in | std::ios::out);
             file.seekp(20);
             file.write("\xfb\xff\xff\xff", 4); // -5
         },
         "Invalid stored geometry (negative count) in gubbe.myformat"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all("gubbe.myformat");
        c.make();
        TBass part;
        EXPECT_TRUE(ReturnsWithoutWaitingOn("gubbe.myformat", [&] {
            try {
                part.Init(Context);
                ADD_FAILURE() << "no error";
            } catch (const EDemoError& e) {
                EXPECT_EQ(std::string(e.what()), c.error);
            }
        })) << "waited on the FIFO";
    }
}

TEST_F(SpeakerTest, SignalShakesTheModelAndDiesAwayByHalfAUnitPerPaint) {
    WriteModel();
    TBass part;
    part.Init(Context);
    EXPECT_EQ(part.Model->GetVertexCount(), 3);
    EXPECT_EQ(part.SharedContext, nullptr); // this part keeps only the scene canvas

    for (int i = 0; i < 2; ++i) { // no signal: no shake, though the side alternates
        part.PaintFrame(false, 1.0f, 0.0);
        EXPECT_FLOAT_EQ(Matrix(GL_MODELVIEW_MATRIX)[14], -400.0f);
    }

    part.Signal(20.0f);
    struct Step {
        int paint; // counted from the signal
        float z;
    };
    const Step steps[] = {{1, -380.0f},  {2, -419.5f},  {3, -381.0f},  {4, -418.5f},
                          {40, -400.5f}, {41, -400.0f}, {42, -400.0f}, {60, -400.0f}};
    int paint = 0;
    for (const Step& s : steps) {
        while (paint < s.paint) {
            part.PaintFrame(false, 1.0f, 0.0);
            ++paint;
        }
        EXPECT_FLOAT_EQ(Matrix(GL_MODELVIEW_MATRIX)[14], s.z) << "paint " << s.paint;
    }
    // Time 0 means no sway: the model-view matrix is a pure translation.
    const auto m = Matrix(GL_MODELVIEW_MATRIX);
    for (int i : {0, 5, 10, 15})
        EXPECT_FLOAT_EQ(m[i], 1.0f);
    for (int i : {1, 2, 4, 6, 8, 9})
        EXPECT_FLOAT_EQ(m[i], 0.0f);

    // A new signal replaces whatever is left of the last at once (this paint is on the far side).
    part.Signal(10.0f);
    part.PaintFrame(false, 1.0f, 0.0);
    part.Signal(3.0f);
    part.PaintFrame(false, 1.0f, 0.0);
    EXPECT_FLOAT_EQ(Matrix(GL_MODELVIEW_MATRIX)[14], -403.0f);
}

TEST_F(SpeakerTest, SwayFollowsTheDemoTime) {
    WriteModel();
    TBass part;
    part.Init(Context);
    // At 50π the vertical-axis turn is 45°; the horizontal-axis turn is 45 sin(0.85π).
    const double time = 50.0 * M_PI;
    part.PaintFrame(false, 1.0f, time);
    const auto m = Matrix(GL_MODELVIEW_MATRIX);
    const double yaw = 45.0 * M_PI / 180.0, pitch = 45.0 * std::sin(0.017 * time) * M_PI / 180.0;
    // Column 0 is the model's x axis: turned about y only, so (cos yaw, 0, -sin yaw).
    EXPECT_NEAR(m[0], std::cos(yaw), 1e-5);
    EXPECT_NEAR(m[1], 0.0, 1e-5);
    EXPECT_NEAR(m[2], -std::sin(yaw), 1e-5);
    // Column 1 is the y axis: (sin yaw sin pitch, cos pitch, cos yaw sin pitch).
    EXPECT_NEAR(m[4], std::sin(yaw) * std::sin(pitch), 1e-5);
    EXPECT_NEAR(m[5], std::cos(pitch), 1e-5);
    EXPECT_NEAR(m[6], std::cos(yaw) * std::sin(pitch), 1e-5);
    EXPECT_FLOAT_EQ(Matrix(GL_PROJECTION_MATRIX)[11], -1.0f); // the scene's perspective
}

TEST_F(SpeakerTest, FirstPaintClearsToDarkGreyAndLaterPaintsDrawOver) {
    WriteModel();
    TBass part;
    part.Init(Context);
    GLint alphaBits = 0, stencilBits = 0;
    glGetIntegerv(GL_ALPHA_BITS, &alphaBits);
    glGetIntegerv(GL_STENCIL_BITS, &stencilBits);

    FillBuffers(0, 0, 1, 1);
    part.PaintFrame(true, 1.0f, 0.0);
    const auto corner = PixelAt(5, 5);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(corner[c], 0.3 * 255, 1.0);
    if (alphaBits > 0) {
        EXPECT_EQ(corner[3], 0);
    }
    EXPECT_FLOAT_EQ(DepthAt(5, 5), 1.0f);
    if (stencilBits > 0) {
        EXPECT_EQ(StencilAt(5, 5), 0);
    }
    const auto centre = PixelAt(400, 300); // the lit model faces the light
    EXPECT_GT(centre[0], 200);
    EXPECT_EQ(centre[0], centre[2]);
    float clear[4] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_FLOAT_EQ(clear[2], 1.0f); // the part's clear colour does not outlive its paint
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));

    FillBuffers(0, 0, 1, 1);
    part.PaintFrame(false, 1.0f, 0.0);
    EXPECT_EQ(PixelAt(5, 5)[2], 255);
    EXPECT_FLOAT_EQ(DepthAt(5, 5), 0.5f);
    if (stencilBits > 0) {
        EXPECT_EQ(StencilAt(5, 5), 5);
    }
    EXPECT_EQ(PixelAt(400, 300)[2], 255); // the kept depth of 0.5 hides the model
}

TEST_F(SpeakerTest, LightShadesTheModelByHowFarItsFaceIsTurnedFromTheLight) {
    // The default light shines along the view axis; with the global ambient of 0.2 and the white colour as
    // material, a face at angle a to the light shows 0.2 + cos a. Unlit, or lit without the model's normals,
    // every case would be full white, as a face turned straight to the light is.
    const double swayTime = 50.0 * M_PI; // turns 45° about the vertical axis, 45 sin(0.85π)° about the other
    const struct {
        const char* what;
        double turn, time, cosine;
    } cases[] = {
        {"turned 60° in the model, at rest", 60.0, 0.0, 0.5},
        {"turned 80° in the model, at rest", 80.0, 0.0, std::cos(80.0 * M_PI / 180.0)},
        {"facing the viewer, turned by the sway", 0.0, swayTime,
         std::cos(M_PI / 4) * std::cos(45.0 * std::sin(0.017 * swayTime) * M_PI / 180.0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteModel(c.turn);
        TBass part;
        part.Init(Context);
        FillBuffers(0, 0, 0, 1);
        part.PaintFrame(true, 1.0f, c.time);
        const auto centre = PixelAt(400, 300);
        EXPECT_NEAR(centre[0], (0.2 + c.cosine) * 255, 2.0);
        EXPECT_EQ(centre[1], centre[0]);
        EXPECT_EQ(centre[2], centre[0]);
    }
}
