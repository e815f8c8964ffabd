// The closing credits: page choice from signals, the pages' lines and scale, what a paint clears and draws,
// and the unused resources prepared at Init.
#include "parts/Credits.h"

#include "engine/AnimPrimitive.h"
#include "engine/TextCanvas.h"
#include "engine/Texture.h"
#include "platform/Stream.h"

#include "tests/engine/TextFeedback.h"
#include "tests/parts/GeometryPartFixture.h"

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

// Every allocation of this test program is counted, so a test can tell that a paint allocates nothing.
// The replaced new and delete pair malloc with free, which the compiler cannot see across the replacement.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
static std::atomic<long> Allocations{0};
void* operator new(std::size_t size) {
    ++Allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

using CreditsTest = GeometryPartTest;

TEST_F(CreditsTest, SignalsChooseThePageAndEachPaintRebuildsItsLines) {
    TTest1 part;
    part.Init(Context);
    EXPECT_EQ(part.TextCanvas->GetRect().Right, 800);
    EXPECT_EQ(part.TextCanvas->GetRect().Bottom, 600);

    part.PaintFrame(false, 1.0f, 10.0); // before any signal: nothing to show
    EXPECT_TRUE(part.TextCanvas->Lines.empty());

    struct Case {
        float signal;
        int page;
        size_t lines;
        float scale;
        std::string fourthLine;
    };
    const Case cases[] = {
        {0.6f, 1, 8, 1.0f, "    Code : Brindle"},
        {1.4f, 1, 8, 1.0f, "    Code : Brindle"},
        {2.5f, 2, 7, 1.0f, "    Gfx  : Thimble"},
        {3.0f, 3, 8, 1.0f, "    Music by the amazing"},
        {3.5f, 4, 6, 2.0f, "    THE END    "},
        {4.6f, 5, 0, 2.0f, ""}, // no such page: nothing shown, the scale stays as it was
        {0.4f, 0, 0, 2.0f, ""},
        {1e20f, 0, 0, 2.0f, ""}, // beyond any page number
        {-2.0f, -2, 0, 2.0f, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.signal);
        part.Signal(c.signal);
        EXPECT_EQ(part.Page, c.page);
        for (int paint = 0; paint < 2; ++paint) {
            part.PaintFrame(false, 1.0f, 20.0);
            const auto& lines = part.TextCanvas->Lines;
            ASSERT_EQ(lines.size(), c.lines);
            EXPECT_FLOAT_EQ(part.TextCanvas->GetScale(), c.scale);
            if (c.lines) {
                EXPECT_EQ(lines[3], c.fourthLine);
                EXPECT_EQ(lines[0] + lines[1] + lines[2], "");
            }
        }
    }
    part.Signal(1.0f);
    part.PaintFrame(false, 1.0f, 30.0);
    EXPECT_EQ(part.TextCanvas->Lines.back(), "   samt en mandarin    ");
}

TEST_F(CreditsTest, PaintsOfAnUnchangedPageAllocateNothing) {
    TTest1 part;
    part.Init(Context);
    for (float page : {1.0f, 3.0f, 4.0f}) { // pages with lines longer than a string keeps in place
        SCOPED_TRACE(page);
        part.Signal(page);
        // The first paints let the GL driver build and tune its shaders, with allocations of its own.
        for (int warmUp = 0; warmUp < 4; ++warmUp) {
            part.PaintFrame(false, 1.0f, 9.0);
            part.PaintFrame(true, 1.0f, 10.0);
        }
        const long before = Allocations;
        part.PaintFrame(false, 1.0f, 11.0);
        part.PaintFrame(true, 1.0f, 12.0);
        EXPECT_EQ(Allocations - before, 0);
    }
}

TEST_F(CreditsTest, LastPageDrawsDoubleSizeOnTheFourthLine) {
    TTest1 part;
    part.Init(Context);
    struct Case {
        float page;
        float left, top, size; // first letter's box, window pixels from the top left; size = glyph width
    };
    // Three empty lines, then four blanks (drawn, as blank glyphs) before the first letter: at scale 1 it
    // lands at (96, 126), at scale 2 at (192, 252).
    for (const Case& c : {Case{1, 96, 126, 24}, Case{4, 192, 252, 48}}) {
        SCOPED_TRACE(c.page);
        part.Signal(c.page);
        std::vector<TFeedbackQuad> glyphs;
        for (const auto& q : CaptureQuads([&] { part.PaintFrame(false, 1.0f, 1.0); }))
            if (q.Right > q.Left) glyphs.push_back(q);
        ASSERT_GT(glyphs.size(), 4u);
        EXPECT_NEAR(glyphs[0].Left, 0, 0.01);
        EXPECT_NEAR(glyphs[0].Top, c.top, 0.01);
        EXPECT_NEAR(glyphs[4].Left, c.left, 0.01);
        EXPECT_NEAR(glyphs[4].Top, c.top, 0.01);
        EXPECT_NEAR(glyphs[4].Right - glyphs[4].Left, c.size, 0.01);
        EXPECT_NEAR(glyphs[4].Bottom - glyphs[4].Top, c.size * 42 / 24, 0.01);
    }
}

TEST_F(CreditsTest, FirstPaintClearsOnlyDepthAndStateIsRestored) {
    TTest1 part;
    part.Init(Context);
    part.Signal(4.0f);
    glDisable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    for (bool first : {true, false}) {
        SCOPED_TRACE(first);
        FillBuffers(0, 0, 1, 1);
        part.PaintFrame(first, 1.0f, 1.0);
        EXPECT_FLOAT_EQ(DepthAt(5, 5), first ? 1.0f : 0.5f);
        EXPECT_EQ(PixelAt(5, 5)[2], 255); // the colour buffer keeps the frame
        EXPECT_EQ(PixelAt(5, 5)[0], 0);
        EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
        GLboolean mask = GL_FALSE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
        EXPECT_TRUE(mask);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
    // The text itself is there: white ink somewhere in the glyph box of "T" at (192, 252).
    int white = 0;
    std::vector<uint8_t> rgba(48 * 84 * 4);
    glReadPixels(192, 600 - 252 - 84, 48, 84, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    for (size_t i = 0; i < rgba.size(); i += 4)
        white += rgba[i] > 200 && rgba[i + 1] > 200;
    EXPECT_GT(white, 50);
}

TEST_F(CreditsTest, UnusedResourcesArePreparedAndOnlyAnAnimatedModelIsRead) {
    WriteTga("fejk2.tga", 64, 64, [](int, int) { return std::array<uint8_t, 3>{1, 2, 3}; });
    WriteTga("tomato1.tga", 32, 32, [](int, int) { return std::array<uint8_t, 3>{4, 5, 6}; });
    const auto writeModel = [](TsgPrimitive& node) {
        TFileStream file("gubbe.myformat", TFileMode::Create);
        node.SaveToStream(file, true);
    };
    struct Case {
        const char* what;
        int model; // 0 no file, 3 plain primitive, 4 animated, 5 animated but cut short
        bool loaded;
    };
    for (const Case& c : {Case{"no model file", 0, false}, Case{"plain primitive", 3, false},
                          Case{"animated", 4, true}, Case{"animated, cut short", 5, false}}) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove("gubbe.myformat");
        if (c.model == 3) {
            TsgPrimitive plain;
            plain.SetVertexCount(3);
            writeModel(plain);
        } else if (c.model >= 4) {
            TsgAnimPrimitive animated;
            auto frame = std::make_unique<TsgPrimitive>();
            frame->SetVertexCount(3);
            animated.AddFrame(std::move(frame));
            writeModel(animated);
            if (c.model == 5) std::filesystem::resize_file("gubbe.myformat", 30);
        }
        TTest1 part;
        part.Init(Context);
        EXPECT_EQ(part.Model != nullptr, c.loaded);
        if (part.Model) {
            EXPECT_EQ(part.Model->FrameCount(), 1);
        }

        for (TsgTexture* t : {part.ReflectionTexture.get(), part.SurfaceTexture.get()}) {
            const TsgTexmap* map = t->GetTexmap();
            ASSERT_NE(map->GetPicture(), nullptr);
            EXPECT_EQ(map->GetPicture()->Width, 128);
            EXPECT_EQ(map->GetPicture()->Height, 128);
            EXPECT_NE(map->GetTextureName(), 0u);
            EXPECT_FALSE(t->GetAutoRestore());
            EXPECT_EQ(t->GetEnvironment()->GetMode(), emModulate);
        }
        EXPECT_EQ(part.ReflectionTexture->GetTextureUnit(), 1);
        EXPECT_FALSE(part.ReflectionTexture->GetTexmap()->GetWrapRepeat());
        EXPECT_EQ(part.ReflectionTexture->GetAutoCoord()->ModeS, gmSphereMap);
        EXPECT_EQ(part.SurfaceTexture->GetTextureUnit(), 0);
        EXPECT_TRUE(part.SurfaceTexture->GetTexmap()->GetWrapRepeat());
        EXPECT_FLOAT_EQ(part.SurfaceTexture->GetAutoCoord()->PlaneT.y, 0.02f);
    }
}
