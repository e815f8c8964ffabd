// The tube's shape functions, the signal thresholds and the swept grid, on the library's own state.
#include "plugins/fxplug/Tube.h"
#include "plugins/fxplug/FxPlug.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class TubeTest : public ::testing::Test {
protected:
    void SetUp() override { fxplug_reset_state(); }
    void TearDown() override { fxplug_reset_state(); }
};

vec3 PathAt(float t) {
    vec3 p{};
    tube_path(t, &p);
    return p;
}

// Length of the section offset at parameter t (the section is a circle of this radius).
float SectionRadius(float t) {
    float uv[2];
    tube_section(t, 0.0f, uv);
    return std::hypot(uv[0], uv[1]);
}

TEST_F(TubeTest, SectionIsThinAtTheEndsAndWidestInTheMiddle) {
    struct Case {
        float t, s, u, v;
    } cases[] = {
        {0.5f, 0.0f, 0.51f, 0.0f},
        {0.0f, 0.25f, 0.0f, 0.01f},
        {0.5f, 0.5f, -0.51f, 0.0f},
        {1.0f, 0.75f, 0.0f, -0.01f},
    };
    for (const Case& c : cases) {
        float uv[2];
        tube_section(c.t, c.s, uv);
        EXPECT_NEAR(uv[0], c.u, 1e-5f) << "t " << c.t << " s " << c.s;
        EXPECT_NEAR(uv[1], c.v, 1e-5f) << "t " << c.t << " s " << c.s;
    }
}

TEST_F(TubeTest, PathStartsOnTheAxisAtSevenTimesTheShift) {
    fxplug.time_ms = 12345.0f; // the spiral's turning must not move the start
    const vec3 p = PathAt(0.0f);
    EXPECT_FLOAT_EQ(p.x, 0.0f);
    EXPECT_FLOAT_EQ(p.y, 0.0f);
    EXPECT_FLOAT_EQ(p.z, 35.0f);
    const vec3 end = PathAt(1.0f);
    EXPECT_FLOAT_EQ(end.z, 42.0f);
    EXPECT_LE(std::hypot(end.x, end.y), 2.0f + 1e-5f); // the spiral is at most 2 t off the axis
}

TEST_F(TubeTest, SlideRampsFollowTheSignalAndClamp) {
    struct Case {
        float signal, now, shift;
    } cases[] = {
        {150.0f, 1000.0f, 5.0f},  {150.0f, 1250.0f, 2.5f}, {150.0f, 1500.0f, 0.0f}, {150.0f, 9000.0f, 0.0f},
        {150.0f, 500.0f, 10.0f},  {250.0f, 1000.0f, 0.0f}, {250.0f, 1500.0f, 5.0f}, {250.0f, 2000.0f, 10.0f},
        {250.0f, 9000.0f, 10.0f}, {250.0f, 900.0f, 0.0f},
    };
    for (const Case& c : cases) {
        fxplug_reset_state();
        fxplug.time_ms = 1000.0f;
        dllsignal(c.signal);
        fxplug.time_ms = c.now;
        const vec3 p = PathAt(0.0f);
        EXPECT_FLOAT_EQ(fxplug.shift, c.shift) << "signal " << c.signal << " at " << c.now;
        EXPECT_FLOAT_EQ(p.z, 7.0f * c.shift) << "signal " << c.signal << " at " << c.now;
    }
}

TEST_F(TubeTest, BulgeSwellsEachPointForHalfAWave) {
    // Bulge started at 0; the point t = 0.5 is reached 500 ms later and swells for pi * 200 ms.
    struct Case {
        float now, factor;
    } cases[] = {
        {0.0f, 1.0f},    {499.0f, 1.0f},
        {500.0f, 1.0f},  {657.08f, 1.0f + 2.0f * std::sqrt(0.5f)},
        {814.16f, 3.0f}, {1128.0f, 1.0f + 2.0f * std::sin(628.0f / 200.0f)},
        {1129.0f, 1.0f}, {5000.0f, 1.0f},
    };
    for (const Case& c : cases) {
        fxplug.bulge_start = 0.0f;
        fxplug.time_ms = c.now;
        EXPECT_NEAR(SectionRadius(0.5f), 0.51f * c.factor, 1e-4f) << "at " << c.now;
    }
}

TEST_F(TubeTest, SignalThresholdsSelectBulgeSlideInSlideOutOrNothing) {
    enum Effect { Bulge, SlideIn, SlideOut, Nothing };
    struct Case {
        float value;
        Effect effect;
    } cases[] = {
        {-1e6f, Bulge},     {-0.5f, Bulge},     {0.0f, Bulge},       {99.99f, Bulge},   {100.0f, SlideIn},
        {199.99f, SlideIn}, {200.0f, SlideOut}, {299.99f, SlideOut}, {300.0f, Nothing}, {1e6f, Nothing},
    };
    for (const Case& c : cases) {
        fxplug_reset_state();
        fxplug.time_ms = 1234.0f;
        dllsignal(c.value);
        EXPECT_EQ(fxplug.bulge_start, c.effect == Bulge ? 1234.0f : -10000.0f) << c.value;
        const bool slide = c.effect == SlideIn || c.effect == SlideOut;
        EXPECT_EQ(fxplug.shift_start, slide ? 1234.0f : -10000.0f) << c.value;
        EXPECT_EQ(fxplug.shift_in, c.effect == SlideIn ? 1 : 0) << c.value;
        EXPECT_EQ(fxplug.shift_out, c.effect == SlideOut ? 1 : 0) << c.value;
    }
}

TEST_F(TubeTest, SignalBeforeAnyPaintIsStampedAtZero) {
    dllsignal(250.0f);
    EXPECT_EQ(fxplug.shift_start, 0.0f);
    EXPECT_EQ(fxplug.shift_out, 1);
    dllsignal(150.0f); // the later slide replaces the earlier
    EXPECT_EQ(fxplug.shift_in, 1);
    EXPECT_EQ(fxplug.shift_out, 0);
}

// The swept grid in three states: at rest, slid fully in (the first path point is the origin, so the
// first direction has zero length) and with a bulge running. Every point must be finite, each ring closed
// and centred on the path, normals unit length and outwards, triangles counter-clockwise from outside.
TEST_F(TubeTest, SweptGridIsClosedWithOutwardNormals) {
    struct Case {
        const char* name;
        float signal, signalAt, now;
    } cases[] = {
        {"at rest", 300.0f, 0.0f, 777.0f},
        {"slid in", 150.0f, 0.0f, 4000.0f},
        {"bulging", 50.0f, 1000.0f, 1400.0f},
    };
    const int a = 20, b = 20;
    const vec3 up{0.0f, 1.0f, 0.0f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fxplug_reset_state();
        fxplug.time_ms = c.signalAt;
        dllsignal(c.signal);
        fxplug.time_ms = c.now;
        ASSERT_EQ(tube_build_vertices(a, b, tube_path, tube_section, &up), 1);
        tube_build_normals(a, b);
        for (int i = 0; i < a; ++i) {
            vec3 centre{0, 0, 0};
            for (int j = 0; j < b - 1; ++j)
                vec_add(&centre, &centre, &tube_vertices[i * b + j]);
            vec_scale(&centre, &centre, 1.0f / (b - 1));
            const vec3 onPath = PathAt(static_cast<float>(i) / (a - 1));
            EXPECT_NEAR(centre.x, onPath.x, 1e-4f);
            EXPECT_NEAR(centre.y, onPath.y, 1e-4f);
            EXPECT_NEAR(centre.z, onPath.z, 1e-4f);
            const vec3& first = tube_vertices[i * b];
            const vec3& last = tube_vertices[i * b + b - 1];
            EXPECT_NEAR(first.x, last.x, 1e-5f);
            EXPECT_NEAR(first.z, last.z, 1e-5f);
            for (int j = 0; j < b; ++j) {
                const vec3& v = tube_vertices[i * b + j];
                const vec3& n = tube_normals[i * b + j];
                ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z)) << i << "," << j;
                vec3 out;
                vec_sub(&out, &v, &centre);
                EXPECT_NEAR(vec_length(&n), 1.0f, 1e-4f) << i << "," << j;
                EXPECT_GT(vec_dot(&n, &out), 0.0f) << i << "," << j;
                if (i < a - 1 && j < b - 1) {
                    // Triangle (i, j), (i + 1, j), (i, j + 1): its face normal must agree with the outside.
                    vec3 e1, e2, face;
                    vec_sub(&e1, &tube_vertices[(i + 1) * b + j], &v);
                    vec_sub(&e2, &tube_vertices[i * b + j + 1], &v);
                    vec_cross(&face, &e1, &e2);
                    EXPECT_GT(vec_dot(&face, &out), 0.0f) << i << "," << j;
                }
            }
        }
    }
}

TEST_F(TubeTest, GridsThatDoNotFitTheStoresAreRefused) {
    const vec3 up{0.0f, 1.0f, 0.0f};
    const vec3 sentinel{-7.0f, -7.0f, -7.0f};
    struct Case {
        int a, b, built;
    } cases[] = {{1, 20, 0}, {20, 1, 0}, {0, 0, 0}, {-3, 20, 0}, {81, 80, 0}, {80, 80, 1}, {2, 2, 1}};
    for (const Case& c : cases) {
        tube_vertices[0] = sentinel;
        EXPECT_EQ(tube_build_vertices(c.a, c.b, tube_path, tube_section, &up), c.built) << c.a << "x" << c.b;
        if (!c.built) {
            EXPECT_EQ(tube_vertices[0].x, sentinel.x) << c.a << "x" << c.b;
        }
    }
}

} // namespace
