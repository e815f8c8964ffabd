// Primitive drawing on a real context: both paint paths render what the data says, and nothing else.
#include "engine/Primitive.h"
#include "platform/OpenGL.h"
#include "platform/Stream.h"
#include "tests/support/GLTestContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

namespace PF = PrimitiveFormat;
using TRgb = std::array<int, 3>;
// Draws small nodes into an 800 x 600 frame and reads pixels back to see which triangles appeared.
// A test clears the frame with BeginFrame, sets up a node's format, vertices and perhaps indexes,
// picks a paint path, calls Action and then probes points given in unit-square coordinates. Three
// paths are compared: the plain one, the vertex-array one chosen by SelectPaintPath, and the one
// chosen by SelectStaticPaintPath. GL state outlives a node, so the tests also check which arrays
// stay switched on.
constexpr TRgb Black{0, 0, 0}, Red{255, 0, 0}, Green{0, 255, 0}, White{255, 255, 255};

// Unit square projection: (0,0) bottom left, (1,1) top right of the 800 x 600 frame.
void BeginFrame() {
    // Sets the state that would otherwise hide or tint a triangle. Depth test, culling and
    // lighting go off, so winding and drawing order of earlier nodes don't matter.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 1, 0, 1, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Nodes without colours are drawn in the current colour, so the probes expect them white. It
    // is set for each frame because a coloured node may leave another colour behind.
    glColor3f(1, 1, 1);
}

// Scales unit coordinates to pixels and cuts off the fraction: (0.25, 0.5) reads pixel (200, 300),
// counted from the bottom left as OpenGL does. Both coordinates must stay below 1, since 1 would
// give column 800, just outside the frame.
TRgb PixelAt(float x, float y) {
    uint8_t rgba[4] = {};
    glReadPixels(int(x * 800), int(y * 600), 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return {rgba[0], rgba[1], rgba[2]};
}

struct TProbe {
    float x, y;
    TRgb colour;
};

void ExpectProbes(std::initializer_list<TProbe> probes) {
    for (const TProbe& p : probes)
        EXPECT_EQ(PixelAt(p.x, p.y), p.colour) << "at " << p.x << ", " << p.y;
}

// A 3 x 3 grid of red vertices over the frame, cells indexed as two triangles each (cells 0, 1 at the
// bottom).
void MakeGrid(TsgPrimitive& grid) {
    grid.SetFormat(PF::Triangles | PF::Position3 | PF::Color3);
    grid.SetVertexCount(9);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            // The format makes a vertex 6 floats long, the position followed by the colour. Rows
            // and columns lie at 0, 0.5 and 1.
            float* p = grid.VertexAt(r * 3 + c);
            p[0] = 0.5f * c, p[1] = 0.5f * r, p[2] = 0, p[3] = 1, p[4] = 0, p[5] = 0;
        }
    grid.SetIndexCount(24);
    // The loop below appends, so the list has to be empty first. It adds 2 * 2 cells of 6 indexes,
    // which matches the count of 24.
    grid.Indexes.clear();
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c) {
            // The corners run a, b along the bottom and d, e along the top. Cell 0 has a = 0, b =
            // 1, d = 3, e = 4 and so gives the triangles 0 4 3 and 0 1 4.
            const int a = r * 3 + c, b = a + 1, d = a + 3, e = d + 1;
            grid.Indexes.insert(grid.Indexes.end(), {a, e, d, a, b, e});
        }
}

} // namespace

// Each case covers part of the frame and probes one point inside and one outside, except the last,
// which has no triangle bit and must leave its point black.
TEST(PrimitivePaint, PlainPathDrawsEachTriangleKind) {
    TGLTestContext gl;
    struct Case {
        const char* what;
        uint32_t format;
        std::vector<float> data;
        std::initializer_list<TProbe> probes;
    };
    const Case cases[] = {
        {"triangle list, 3-float positions, RGB",
         PF::Triangles | PF::Position3 | PF::Color3,
         {0, 0, 0, 1, 0, 0, 0.5f, 0, 0, 1, 0, 0, 0.5f, 1, 0, 1, 0, 0,
          0, 0, 0, 1, 0, 0, 0.5f, 1, 0, 1, 0, 0, 0,    1, 0, 1, 0, 0},
         {{0.25f, 0.5f, Red}, {0.75f, 0.5f, Black}}},
        {"strip, 2-float positions, RGBA",
         PF::TriangleStrip | PF::Position2 | PF::Color4,
         {0.5f, 0, 0, 1, 0, 1, 1, 0, 0, 1, 0, 1, 0.5f, 1, 0, 1, 0, 1, 1, 1, 0, 1, 0, 1},
         {{0.75f, 0.5f, Green}, {0.25f, 0.5f, Black}}},
        {"fan, 4-float positions, current colour",
         PF::TriangleFan | PF::Position4,
         {0, 0, 0, 1, 1, 0, 0, 1, 1, 0.5f, 0, 1, 0, 0.5f, 0, 1},
         {{0.5f, 0.25f, White}, {0.5f, 0.75f, Black}}},
        {"no triangle bit draws nothing", PF::Position2, {0, 0, 1, 0, 1, 1}, {{0.75f, 0.25f, Black}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BeginFrame();
        TsgPrimitive node;
        node.SetFormat(c.format);
        // The stride depends on the format, so the format has to be set first. The triangle list
        // has 36 floats at a stride of 6, which makes 6 vertices.
        node.SetVertexCount(int32_t(c.data.size()) / node.GetStride());
        node.Data = c.data;
        EXPECT_TRUE(node.Action());
        ExpectProbes(c.probes);
        EXPECT_TRUE(glIsEnabled(GL_COLOR_MATERIAL));
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}

// Each case spoils the grid differently before the path is chosen. The indexes come in cell order,
// 6 per cell, so 12 of them cover the bottom row and a count of 6 covers the bottom left cell.
// Indexes 1 and 5 belong to the two triangles of cell 0; with 9 and -1 there, both are left out
// while the other cells are still drawn. 9 is the first index past the 9 vertices.
TEST(PrimitivePaint, VertexArrayPathDrawsOnlyIndexesThatExist) {
    TGLTestContext gl;
    struct Case {
        const char* what;
        void (*damage)(TsgPrimitive&);
        TRgb cells[4]; // bottom left, bottom right, top left, top right
    };
    const Case cases[] = {
        {"all indexes", [](TsgPrimitive&) {}, {Red, Red, Red, Red}},
        {"fewer indexes than IndexCount",
         [](TsgPrimitive& g) { g.Indexes.resize(12); },
         {Red, Red, Black, Black}},
        {"corners past the vertices and negative",
         [](TsgPrimitive& g) { g.Indexes[1] = 9, g.Indexes[5] = -1; },
         {Black, Red, Red, Red}},
        {"IndexCount below the list",
         [](TsgPrimitive& g) { g.SetIndexCount(6), g.Indexes.resize(24, 0); },
         {Red, Black, Black, Black}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BeginFrame();
        TsgPrimitive grid;
        MakeGrid(grid);
        c.damage(grid);
        grid.SelectPaintPath();
        EXPECT_TRUE(grid.Action());
        // Probe both triangles of each cell: (0.1, 0.4) lies in the a-e-d half, (0.4, 0.1) in the a-b-e half.
        const float at[4][2] = {{0, 0}, {0.5f, 0}, {0, 0.5f}, {0.5f, 0.5f}};
        for (int cell = 0; cell < 4; ++cell)
            ExpectProbes({{at[cell][0] + 0.1f, at[cell][1] + 0.4f, c.cells[cell]},
                          {at[cell][0] + 0.4f, at[cell][1] + 0.1f, c.cells[cell]}});
        // The path leaves its arrays switched on after drawing, which the node below relies on to
        // show that it turns the colour array off.
        EXPECT_TRUE(glIsEnabled(GL_VERTEX_ARRAY));
        EXPECT_TRUE(glIsEnabled(GL_COLOR_ARRAY));
    }

    // A node without colours switches off the colour array the grid left on.
    TsgPrimitive plainArray;
    plainArray.SetFormat(PF::Triangles | PF::Position3);
    plainArray.SetVertexCount(3);
    plainArray.SetIndexCount(3);
    plainArray.Indexes = {0, 1, 2};
    plainArray.SelectPaintPath();
    plainArray.Action();
    EXPECT_FALSE(glIsEnabled(GL_COLOR_ARRAY));
}

TEST(PrimitivePaint, LoadedNodeWithStoredIndexCountDrawsItsVerticesPlainly) {
    TGLTestContext gl;
    // Two triangles over the left half, saved with an index count but (as always) without indexes.
    TsgPrimitive source;
    source.SetFormat(PF::Triangles | PF::Position2);
    source.SetVertexCount(6);
    source.Data = {0, 0, 0.5f, 0, 0.5f, 1, 0, 0, 0.5f, 1, 0, 1};
    // A count of 3 covers one of the two triangles, so the picture tells whether the indexes or
    // the plain vertices were used.
    source.SetIndexCount(3);
    TMemoryStream stream;
    source.SaveToStream(stream, true);
    stream.SetPosition(0);

    TsgPrimitive loaded;
    loaded.LoadFromStream(stream, true);
    ASSERT_EQ(loaded.GetIndexCount(), 3);
    ASSERT_TRUE(loaded.Indexes.empty());
    loaded.SelectPaintPath(); // no index exists: stays on the plain path
    BeginFrame();
    loaded.Action();
    ExpectProbes({{0.4f, 0.1f, White}, {0.1f, 0.9f, White}, {0.75f, 0.5f, Black}});

    loaded.Indexes = {0, 1, 2}; // now the vertex-array path draws only the first triangle
    loaded.SelectPaintPath();
    BeginFrame();
    loaded.Action();
    ExpectProbes({{0.4f, 0.1f, White}, {0.1f, 0.9f, Black}});
}

TEST(PrimitivePaint, TaggedNodeDrawsNothingButVisitsChildren) {
    TGLTestContext gl;
    BeginFrame();
    // The tag goes in through the constructor. Parent and child cover opposite corners, so one
    // probe in each tells which of them was drawn: (0.1, 0.1) lies in the parent's triangle and
    // (0.9, 0.9) in the child's.
    TsgPrimitive parent(1);
    parent.SetFormat(PF::Triangles | PF::Position2);
    parent.SetVertexCount(3);
    parent.Data = {0, 0, 0.5f, 0, 0, 1};
    auto* child = new TsgPrimitive();
    child->SetFormat(PF::Triangles | PF::Position2);
    child->SetVertexCount(3);
    child->Data = {1, 1, 0.5f, 1, 1, 0};
    parent.Add(child);
    EXPECT_TRUE(parent.Action());
    ExpectProbes({{0.1f, 0.1f, Black}, {0.9f, 0.9f, White}});
}

namespace {

std::vector<uint8_t> ReadFrame() {
    std::vector<uint8_t> pixels(800 * 600 * 4);
    glReadPixels(0, 0, 800, 600, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

} // namespace

// Each node is drawn twice, by the plain path and then by the static one, and the two frames must
// agree in each byte. The whole comparison runs once with buffer objects and once with GLCaps
// claiming there are none, so the static path also has to work from memory.
TEST(PrimitivePaint, StaticPathDrawsWhatThePlainPathDraws) {
    TGLTestContext gl;
    ASSERT_TRUE(GLCaps.VertexBuffers) << "the test context draws from buffer objects";
    struct Case {
        const char* what;
        uint32_t format;
        std::vector<float> data;
    };
    // Lit so that normals count: a fan of two triangles with their own normals, and colours that go
    // through the colour material.
    const Case cases[] = {
        {"triangle list, normals and RGB",
         PF::Triangles | PF::Position3 | PF::Normal | PF::Color3,
         {0, 0, 0, 0, 0, 1, 1, 0, 0, 0.5f, 0, 0, 0,    0.6f, 0.8f, 0, 1, 0, 0.5f, 1, 0, 0, 0, 1, 0, 0, 1,
          0, 0, 0, 0, 0, 1, 1, 1, 0, 1,    1, 0, 0.8f, 0,    0.6f, 0, 1, 1, 0.5f, 1, 0, 0, 0, 1, 1, 0, 1}},
        {"strip, 2-float positions, RGBA",
         PF::TriangleStrip | PF::Position2 | PF::Color4,
         {0.5f, 0, 0, 1, 0, 1, 1, 0, 0, 1, 0, 0.5f, 0.5f, 1, 0, 1, 0, 1, 1, 1, 0, 1, 0, 0.5f}},
        {"fan, 4-float positions, texture coordinates, current colour",
         PF::TriangleFan | PF::Position4 | PF::TexCoord2(0),
         {0, 0, 0, 1, 0, 0, 1, 0, 0, 1, 1, 0, 1, 0.5f, 0, 1, 1, 1, 0, 0.5f, 0, 1, 0, 1}},
    };
    for (const bool buffers : {true, false}) {
        GLCaps.VertexBuffers = buffers;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (buffers ? ", from a buffer" : ", from memory"));
            std::vector<uint8_t> frames[2];
            for (int path = 0; path < 2; ++path) {
                BeginFrame();
                // Lighting goes on after BeginFrame, which switches it off.
                glEnable(GL_LIGHTING);
                glEnable(GL_LIGHT0);
                TsgPrimitive node;
                node.SetFormat(c.format);
                node.SetVertexCount(int32_t(c.data.size()) / node.GetStride());
                node.Data = c.data;
                if (path == 1) node.SelectStaticPaintPath();
                EXPECT_TRUE(node.Action());
                frames[path] = ReadFrame();
                glDisable(GL_LIGHTING);
            }
            EXPECT_TRUE(frames[0] == frames[1]);
            EXPECT_NE(std::count(frames[1].begin(), frames[1].end(), 0), std::ptrdiff_t(frames[1].size()));
        }
    }
    // GLCaps is shared state; without this, whatever runs next could still see buffers reported as
    // missing.
    GLCaps.VertexBuffers = true;
}

// Here the static path meets array state that is not its own: the colour array on and the vertex
// array off. It must draw correctly, ignoring the foreign colours, and hand back both settings as
// it found them.
TEST(PrimitivePaint, StaticPathSendsTheVerticesOnceAndLeavesTheArraysAsTheyWere) {
    TGLTestContext gl;
    // Another node's colour array left on, the vertex array off.
    TsgPrimitive coloured;
    MakeGrid(coloured);
    coloured.SelectPaintPath();
    coloured.Action();
    glDisableClientState(GL_VERTEX_ARRAY);

    TsgPrimitive node;
    node.SetFormat(PF::Triangles | PF::Position2);
    node.SetVertexCount(3);
    node.Data = {0, 0, 0.5f, 0, 0, 1};
    node.SelectStaticPaintPath();
    BeginFrame();
    EXPECT_TRUE(node.Action());
    ExpectProbes({{0.1f, 0.1f, White}, {0.6f, 0.6f, Black}});
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_TRUE(glIsEnabled(GL_COLOR_ARRAY));
    GLint bound = -1;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
    // A buffer left bound would make later array pointers count as offsets into it instead of
    // memory addresses.
    EXPECT_EQ(bound, 0);

    // Made once: later changes to the data are not sent (the triangle stays where it was).
    node.Data = {1, 1, 0.5f, 1, 1, 0};
    BeginFrame();
    EXPECT_TRUE(node.Action());
    ExpectProbes({{0.1f, 0.1f, White}, {0.9f, 0.9f, Black}});

    // A context made later gets a buffer of its own.
    TGLTestContext other;
    // The buffer for the new context is made from the data as it is now, so the changed triangle
    // appears here although the first context went on showing the old one.
    BeginFrame();
    EXPECT_TRUE(node.Action());
    ExpectProbes({{0.9f, 0.9f, White}, {0.1f, 0.1f, Black}});
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
