// The text canvas on a real context: the glyph table, where lines and glyphs land, scaling, and the state
// it leaves behind.
#include "engine/TextCanvas.h"
#include "engine/Texture.h"
#include "tests/support/GLTestContext.h"

#include "tests/engine/TextFeedback.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

// Each test creates a GL context, fills one canvas with lines, scale and rectangle, and runs
// Action, then checks what reached GL. Positions, colours and texture coordinates come from
// CaptureQuads, which reads them in feedback mode without touching the frame, while ink is checked
// by real drawing and glReadPixels. The canvas is set up before Action because drawing uses the
// lines, scale and rectangle it holds at that moment. GetGlyph links the tests: its cells are
// checked first and then serve as the expected texture coordinates.
TEST(TextCanvas, GlyphTableMapsTheFontCells) {
    TGLTestContext gl;
    TsgTextCanvas canvas;
    const TsgGlyph& a = canvas.GetGlyph('A');
    EXPECT_FLOAT_EQ(a.TexLeft, 0.05078125f);
    EXPECT_FLOAT_EQ(a.TexRight, 0.14453125f);
    EXPECT_FLOAT_EQ(a.TexTop, 0.96875f);
    EXPECT_FLOAT_EQ(a.TexBottom, 0.8046875f);
    EXPECT_EQ(a.Width, 24);
    EXPECT_EQ(a.Height, 42);

    struct Case {
        unsigned char c;
        int x, y; // cell's top-left corner in picture pixels; -1 for no glyph
    };
    // Cells are 24 x 42 pixels in a 256 x 256 picture, and the vertical coordinate is flipped, so
    // top is larger than bottom. For 'D' at (86, 8), left is 86 / 256, right 110 / 256, top 248 /
    // 256 and bottom 206 / 256. Space has a cell of its own, while '.' and 'a' have none.
    const Case cases[] = {{'D', 86, 8},   {'I', 207, 8},  {'J', 13, 56},  {' ', 207, 104}, {'1', 13, 152},
                          {'0', 13, 200}, {':', 37, 200}, {',', 61, 200}, {'Z', 182, 104}, {'.', -1, -1},
                          {'!', -1, -1},  {'\'', -1, -1}, {'a', -1, -1},  {200, -1, -1},   {0, -1, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.c));
        const TsgGlyph& g = canvas.GetGlyph(c.c);
        if (c.x < 0) {
            // A character without a cell still yields a readable glyph with four zero coordinates
            // and zero size, including code 0 and a code above 127.
            EXPECT_EQ(std::vector<float>({g.TexLeft, g.TexRight, g.TexTop, g.TexBottom}),
                      std::vector<float>(4, 0.0f));
            EXPECT_EQ(g.Width + g.Height, 0);
            continue;
        }
        EXPECT_FLOAT_EQ(g.TexLeft, c.x / 256.0f);
        EXPECT_FLOAT_EQ(g.TexRight, (c.x + 24) / 256.0f);
        EXPECT_FLOAT_EQ(g.TexTop, (256 - c.y) / 256.0f);
        EXPECT_FLOAT_EQ(g.TexBottom, (256 - c.y - 42) / 256.0f);
    }

    // The font picture is the built-in grey-scale resource, uploaded as an alpha texture.
    const TsgTexmap* font = canvas.GetFontTexture()->GetTexmap();
    ASSERT_NE(font->GetPicture(), nullptr);
    EXPECT_EQ(font->GetPicture()->Width, 256);
    EXPECT_EQ(font->GetPicture()->Height, 256);
    EXPECT_EQ(font->PixelFormat, GL_ALPHA);
    EXPECT_NE(font->GetTextureName(), 0u);
}

TEST(TextCanvas, LinesAndGlyphsLandWhereTheLayoutPutsThem) {
    TGLTestContext gl;
    TsgTextCanvas canvas;
    struct Rect {
        float Left, Top, Right, Bottom;
    };
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        float scale;
        TsgRect rect;
        std::vector<Rect> quads; // window pixels from the top left, non-empty glyphs only
    };
    const TsgRect full{0, 0, 800, 600};
    // A line is 42 units high and a glyph 24 wide, both times the scale, so three empty lines put
    // "AB" at 126. The rectangle sets the units that span the window: at 400 x 300, 'A' becomes 24
    // * 800 / 400 = 48 by 84 pixels. With an identity projection the glyph runs far past the clip
    // volume, and what remains is the quarter from the centre to the top right corner. "a b" draws
    // three quads although GetGlyph('a') is empty, so drawing maps the case before the lookup.
    const Case cases[] = {
        {"three empty lines first", {"", "", "", "AB"}, 1, full, {{0, 126, 24, 168}, {24, 126, 48, 168}}},
        {"lower case and a space", {"a b"}, 1, full, {{0, 0, 24, 42}, {24, 0, 48, 42}, {48, 0, 72, 42}}},
        {"glyphless characters neither draw nor advance",
         {"A..!", "B"},
         1,
         full,
         {{0, 0, 24, 42}, {0, 42, 24, 84}}},
        {"scale 2", {"", "ZZ"}, 2, full, {{0, 84, 48, 168}, {48, 84, 96, 168}}},
        {"a rectangle narrower than the window", {"A"}, 1, {0, 0, 400, 300}, {{0, 0, 48, 84}}},
        {"never fitted: identity projection", {"A"}, 1, {0, 0, 0, 0}, {{400, 0, 800, 300}}},
        {"scale 0 draws nothing", {"A"}, 0, full, {}},
        {"negative scale draws nothing", {"A"}, -2, full, {}},
        {"infinite scale draws nothing", {"A"}, INFINITY, full, {}},
        {"NaN scale draws nothing", {"A"}, NAN, full, {}},
        {"NaN scale, never fitted, draws nothing", {"A"}, NAN, {0, 0, 0, 0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Lines, scale and rectangle are all set again for each case because the canvas is shared;
        // otherwise a case would inherit the previous layout.
        canvas.Lines = c.lines;
        canvas.SetScale(c.scale);
        canvas.SetRect(c.rect);
        std::vector<Rect> drawn;
        float rightmost = 0;
        const auto quads = CaptureQuads([&] { canvas.Action(); });
        for (const auto& q : quads) {
            // The right edge is taken before empty quads are dropped, so that a zero-width quad
            // still shows how far the pen had moved.
            rightmost = std::max(rightmost, q.Right);
            if (q.Right > q.Left && q.Bottom > q.Top) drawn.push_back({q.Left, q.Top, q.Right, q.Bottom});
        }
        if (c.quads.empty()) { // nothing reaches the frame, not even an empty or clipped glyph
            EXPECT_TRUE(quads.empty());
            continue;
        }
        // A fatal check, because the loop below indexes both lists with the same i.
        ASSERT_EQ(drawn.size(), c.quads.size());
        for (size_t i = 0; i < drawn.size(); ++i) {
            EXPECT_NEAR(drawn[i].Left, c.quads[i].Left, 0.01) << i;
            EXPECT_NEAR(drawn[i].Top, c.quads[i].Top, 0.01) << i;
            EXPECT_NEAR(drawn[i].Right, c.quads[i].Right, 0.01) << i;
            EXPECT_NEAR(drawn[i].Bottom, c.quads[i].Bottom, 0.01) << i;
        }
        EXPECT_LE(rightmost, c.quads.back().Right + 0.01f); // trailing glyphless characters add no width
    }
}

TEST(TextCanvas, GlyphsAreWhiteAndTexturedFromTheirCells) {
    TGLTestContext gl;
    TsgTextCanvas canvas;
    canvas.SetRect({0, 0, 800, 600});
    canvas.Lines = {"A"};
    glMatrixMode(GL_TEXTURE);
    // Feedback returns texture coordinates after the texture matrix, so a scale left in place
    // would make them three times the cell's values.
    glScalef(3, 3, 3); // reset by the canvas before drawing
    glMatrixMode(GL_MODELVIEW);
    const auto quads = CaptureQuads([&] { canvas.Action(); });
    ASSERT_EQ(quads.size(), 1u);
    const TsgGlyph& a = canvas.GetGlyph('A');
    for (const auto& v : quads[0].Vertices) {
        EXPECT_EQ(std::vector<float>({v.R, v.G, v.B, v.A}), std::vector<float>(4, 1.0f));
        // The corners lie at x 0 or 24 and y 0 or 42, so comparing with the halves, 12 and 21,
        // tells which cell edge a vertex must carry.
        EXPECT_FLOAT_EQ(v.S, v.X < 12 ? a.TexLeft : a.TexRight);
        EXPECT_FLOAT_EQ(v.T, v.Y < 21 ? a.TexTop : a.TexBottom);
    }

    // Drawn for real over black: ink shows white, the rest of the frame stays black.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    canvas.Lines = {"WWWW"};
    canvas.Action();
    std::vector<uint8_t> rgba(96 * 42 * 4);
    // Window y counts from the bottom, so the first line, 42 pixels high, starts at 600 - 42 =
    // 558. Four glyphs of 24 give the width of 96.
    glReadPixels(0, 600 - 42, 96, 42, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    int white = 0, grey = 0;
    for (size_t i = 0; i < rgba.size(); i += 4) {
        EXPECT_EQ(rgba[i], rgba[i + 2]); // no colour, only grey levels of white
        white += rgba[i] > 200;
        grey += rgba[i] > 0;
    }
    EXPECT_GT(white, 50);
    // This counts every pixel that is not black, white ones included. Staying under three quarters
    // of the area, 3024 pixels, shows that the cells are not filled as solid blocks.
    EXPECT_LT(grey, 96 * 42 * 3 / 4);
    uint8_t below[4];
    // Row 540 from the bottom lies about 60 pixels below the top, under the single 42-pixel line,
    // so it must still have the clear colour.
    glReadPixels(10, 600 - 60, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, below);
    EXPECT_EQ(below[0], 0);
}

TEST(TextCanvas, ActionLeavesStateAsItFoundIt) {
    TGLTestContext gl;
    TsgTextCanvas canvas;
    canvas.SetRect({0, 0, 800, 600});
    // The empty list matters as much as the text: a path that draws nothing must also balance its
    // pushes and pops.
    for (const auto& lines : {std::vector<std::string>{}, std::vector<std::string>{"HELLO", "", "WORLD"}}) {
        SCOPED_TRACE(lines.size());
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // A frustum, a translation and a texture scale differ from identity, so a matrix that is
        // replaced and not put back shows up in the comparison.
        glFrustum(-1, 1, -1, 1, 1, 10);
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
        glScalef(2, 2, 2);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glTranslatef(1, 2, 3);
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
        glEnable(GL_LIGHTING);
        glDisable(GL_BLEND);
        glDisable(GL_ALPHA_TEST);
        glBlendFunc(GL_ONE, GL_ZERO);
        std::array<float, 16> projection{}, modelView{}, texture{};
        glGetFloatv(GL_PROJECTION_MATRIX, projection.data());
        glGetFloatv(GL_MODELVIEW_MATRIX, modelView.data());
        GLint attribDepth = 0, projDepth = 0, mvDepth = 0;
        glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &attribDepth);

        canvas.Lines = lines;
        EXPECT_TRUE(canvas.Action());

        std::array<float, 16> after{};
        glGetFloatv(GL_PROJECTION_MATRIX, after.data());
        EXPECT_EQ(after, projection);
        glGetFloatv(GL_MODELVIEW_MATRIX, after.data());
        EXPECT_EQ(after, modelView);
        glGetFloatv(GL_TEXTURE_MATRIX, texture.data());
        // The texture matrix is the exception: it is left at identity, not at the scale of 2 set
        // above. Indices 0, 5, 10 and 15 are the diagonal.
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(texture[size_t(i)], i % 5 == 0 ? 1.0f : 0.0f);
        GLint value = 0;
        glGetIntegerv(GL_MATRIX_MODE, &value);
        EXPECT_EQ(value, GL_MODELVIEW);
        glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &value);
        EXPECT_EQ(value, attribDepth);
        glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &projDepth);
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &mvDepth);
        // Depth 1 is the bottom of a matrix stack, so any push without its pop would read 2 or
        // more.
        EXPECT_EQ(projDepth, 1);
        EXPECT_EQ(mvDepth, 1);
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
        GLboolean mask = GL_FALSE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
        EXPECT_TRUE(mask);
        EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
        EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
        glGetIntegerv(GL_BLEND_SRC, &value);
        EXPECT_EQ(value, GL_ONE);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}
