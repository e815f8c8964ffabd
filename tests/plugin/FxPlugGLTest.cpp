// fxplug's entry points on a real offscreen context: the texture dllinit leaves bound, the triangles one
// paint sends, the clear on the first-frame flag and the matrices the paint leaves behind.
#include "plugins/fxplug/FxPlug.h"

#include "tests/support/GLTestContext.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using TMatrix = std::array<std::array<double, 4>, 4>; // [row][column]

TMatrix Identity() {
    TMatrix m{};
    for (int k = 0; k < 4; ++k)
        m[k][k] = 1.0;
    return m;
}

TMatrix operator*(const TMatrix& a, const TMatrix& b) {
    TMatrix m{};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            for (int k = 0; k < 4; ++k)
                m[r][c] += a[r][k] * b[k][c];
    return m;
}

// A turn by `degrees` about the coordinate axis `axis` (0 = x, 1 = y, 2 = z), counter-clockwise seen
// from the positive end of the axis.
TMatrix Turn(double degrees, int axis) {
    const double a = degrees * M_PI / 180.0, c = std::cos(a), s = std::sin(a);
    const int i = (axis + 1) % 3, j = (axis + 2) % 3;
    TMatrix m = Identity();
    m[i][i] = c;
    m[i][j] = -s;
    m[j][i] = s;
    m[j][j] = c;
    return m;
}

class FxPlugGLTest : public ::testing::Test {
protected:
    void SetUp() override { fxplug_reset_state(); }
    void TearDown() override {
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        fxplug_reset_state();
    }

    TGLTestContext Gl;
};

TEST_F(FxPlugGLTest, InitLeavesTheSphereMappedTextureBound) {
    dllinit();
    ASSERT_NE(fxplug.tube_texture, 0u);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), fxplug.tube_texture);

    const uint8_t B[] = {0, 0, 255, 255}, K[] = {0, 0, 0, 255}, R[] = {255, 0, 0, 255},
                  Y[] = {255, 255, 0, 255}, C[] = {0, 255, 255, 255}, G[] = {0, 255, 0, 255};
    const uint8_t* expected[16] = {B, B, K, R, K, Y, C, G, K, Y, C, B, B, B, K, K};
    uint8_t texels[16][4] = {};
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    for (int k = 0; k < 16; ++k)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(texels[k][c], expected[k][c]) << "texel " << k << " channel " << c;

    // Nothing is restored: the host's context keeps the texturing state.
    for (GLenum cap : {GL_TEXTURE_2D, GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T})
        EXPECT_TRUE(glIsEnabled(cap)) << cap;
    GLint mode = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
    EXPECT_EQ(mode, GL_DECAL);
    for (GLenum coord : {GL_S, GL_T}) {
        glGetTexGeniv(coord, GL_TEXTURE_GEN_MODE, &mode);
        EXPECT_EQ(mode, GL_SPHERE_MAP);
    }
}

// Primitives are counted as they are submitted, before culling and clipping drop the ones out of view.
TEST_F(FxPlugGLTest, OnePaintSendsSixTubesOfTriangles) {
    int major = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    if (major < 3) GTEST_SKIP() << "no primitive queries in this context";
    dllinit();
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    GLuint query = 0;
    glGenQueries(1, &query);
    glBeginQuery(GL_PRIMITIVES_GENERATED, query);
    dllpaintframe(-1, 4.0f, 0.0);
    glEndQuery(GL_PRIMITIVES_GENERATED);
    GLuint triangles = 0;
    glGetQueryObjectuiv(query, GL_QUERY_RESULT, &triangles);
    glDeleteQueries(1, &query);
    EXPECT_EQ(triangles, 6u * 722u);

    // At time 0 the +y tube points straight away from the eye: something is drawn at the centre.
    uint8_t centre[20 * 20 * 4] = {};
    glReadPixels(390, 290, 20, 20, GL_RGBA, GL_UNSIGNED_BYTE, centre);
    int lit = 0;
    for (int k = 0; k < 20 * 20; ++k)
        lit += centre[4 * k] + centre[4 * k + 1] + centre[4 * k + 2] > 0;
    EXPECT_GT(lit, 0);
}

// The triangles run counter-clockwise seen from outside: with the default front face the culling keeps
// the tube's near, outer side; declaring clockwise front faces shows its far, inner side instead.
TEST_F(FxPlugGLTest, CullingKeepsTheOuterSideOfTheTubes) {
    dllinit();
    glClearDepth(1.0);
    auto depthAtCentre = [](GLenum frontFace) {
        glFrontFace(frontFace);
        dllpaintframe(-1, 4.0f, 0.0);
        std::vector<float> depth(40 * 40);
        glReadPixels(380, 280, 40, 40, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
        return depth;
    };
    const std::vector<float> outer = depthAtCentre(GL_CCW);
    const std::vector<float> inner = depthAtCentre(GL_CW);
    glFrontFace(GL_CCW);
    int both = 0, nearer = 0;
    for (size_t k = 0; k < outer.size(); ++k) {
        if (outer[k] >= 1.0f || inner[k] >= 1.0f) continue;
        ++both;
        nearer += outer[k] < inner[k];
    }
    EXPECT_GT(both, 20);
    EXPECT_EQ(nearer, both);
}

TEST_F(FxPlugGLTest, NonZeroFlagClearsColourAndDepth) {
    struct Case {
        int32_t first;
        bool clears;
    } cases[] = {{-1, true}, {1, true}, {INT32_MIN, true}, {0, false}};
    dllinit();
    for (const Case& c : cases) {
        glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
        glClearDepth(0.5);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
        glClearDepth(1.0);
        dllpaintframe(c.first, 4.0f, 0.0);
        uint8_t colour[4] = {};
        float depth = 0.0f;
        glReadPixels(2, 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, colour); // a corner no tube reaches
        glReadPixels(2, 2, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
        EXPECT_EQ(colour[0], c.clears ? 255 : 51) << "first " << c.first;
        EXPECT_EQ(colour[2], c.clears ? 255 : 153) << "first " << c.first;
        EXPECT_NEAR(depth, c.clears ? 1.0f : 0.5f, 1e-3f) << "first " << c.first;
    }
}

// The paint's own projection and view stay behind; every attribute it touched is restored.
TEST_F(FxPlugGLTest, PaintLeavesItsMatricesAndRestoresAttributes) {
    dllinit();
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    dllpaintframe(0, 4.0f, 0.0);

    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    GLint depth = -1;
    glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, 0);

    // gluPerspective(40, 4/3, 1, 100), column-major.
    const double f = 1.0 / std::tan(20.0 * M_PI / 180.0);
    const double projection[16] = {f * 0.75,      0, 0, 0, 0, f, 0, 0, 0, 0, -101.0 / 99.0, -1, 0, 0,
                                   -200.0 / 99.0, 0};
    // At time 0 the spin is none: the eye at -10 on y looking along +y with z up, then the last tube's
    // two turns about x (270 degrees in all) map (x, y, z) to (x, -y, -z - 10).
    const double modelview[16] = {1, 0, 0, 0, 0, -1, 0, 0, 0, 0, -1, 0, 0, 0, -10, 1};
    GLfloat actual[16];
    glGetFloatv(GL_PROJECTION_MATRIX, actual);
    for (int k = 0; k < 16; ++k)
        EXPECT_NEAR(actual[k], projection[k], 1e-5) << "projection " << k;
    glGetFloatv(GL_MODELVIEW_MATRIX, actual);
    for (int k = 0; k < 16; ++k)
        EXPECT_NEAR(actual[k], modelview[k], 1e-5) << "model-view " << k;
}

// One second in (100 centiseconds) the frame has spun by 30 degrees about z, 50 about x and 20 about y; the
// last tube's two turns about x follow. A signal after the paint is stamped with the paint's time.
TEST_F(FxPlugGLTest, PaintAtOneSecondSpinsTheFrameAndStampsLaterSignals) {
    dllinit();
    dllpaintframe(0, 1.0f, 100.0);
    EXPECT_EQ(fxplug.time_ms, 1000.0f);

    // The view: eye at -10 on y looking at the centre with z up.
    TMatrix view{};
    view[0] = {1, 0, 0, 0};
    view[1] = {0, 0, 1, 0};
    view[2] = {0, -1, 0, -10};
    view[3] = {0, 0, 0, 1};
    const TMatrix expected = view * Turn(30, 2) * Turn(50, 0) * Turn(20, 1) * Turn(90, 0) * Turn(180, 0);
    GLfloat actual[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, actual);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(actual[c * 4 + r], expected[r][c], 1e-5) << "row " << r << " column " << c;

    dllsignal(5.0f);
    EXPECT_EQ(fxplug.bulge_start, 1000.0f);
    dllsignal(150.0f);
    EXPECT_EQ(fxplug.shift_start, 1000.0f);
    EXPECT_EQ(fxplug.shift_in, 1);
}

// Played through unseen (the rasteriser discarding), a paint sends no geometry, yet leaves behind the
// matrices and the slide that a drawn paint leaves.
TEST_F(FxPlugGLTest, ADiscardedPaintSendsNothingButLeavesWhatADrawnOneLeaves) {
    int major = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    if (major < 3) GTEST_SKIP() << "no rasteriser discard in this context";
    struct Left {
        GLuint primitives = 0;
        std::array<GLfloat, 16> projection{}, modelview{};
        float shift = 0.0f;
    };
    auto paint = [](bool discard) {
        dllinit();
        dllpaintframe(0, 1.0f, 100.0);
        dllsignal(150.0f); // the tubes slide in from one second on
        GLuint query = 0;
        glGenQueries(1, &query);
        if (discard) glEnable(GL_RASTERIZER_DISCARD);
        glBeginQuery(GL_PRIMITIVES_GENERATED, query);
        dllpaintframe(0, 1.0f, 120.0);
        glEndQuery(GL_PRIMITIVES_GENERATED);
        glDisable(GL_RASTERIZER_DISCARD);
        Left left;
        glGetQueryObjectuiv(query, GL_QUERY_RESULT, &left.primitives);
        glDeleteQueries(1, &query);
        glGetFloatv(GL_PROJECTION_MATRIX, left.projection.data());
        glGetFloatv(GL_MODELVIEW_MATRIX, left.modelview.data());
        left.shift = fxplug.shift;
        return left;
    };
    const Left drawn = paint(false);
    const Left discarded = paint(true);
    EXPECT_EQ(drawn.primitives, 6u * 722u);
    EXPECT_EQ(discarded.primitives, 0u);
    EXPECT_EQ(discarded.projection, drawn.projection);
    EXPECT_EQ(discarded.modelview, drawn.modelview);
    EXPECT_EQ(drawn.shift, 3.0f); // 5 less one per 100 ms since the signal
    EXPECT_EQ(discarded.shift, drawn.shift);
}

} // namespace
