// Animated primitives: key-frame search and interpolation, normal modes, and the nested stored form.
#include "engine/AnimPrimitive.h"
#include "platform/DemoError.h"
#include "platform/Stream.h"

#include "tests/engine/GeometryBytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

// Builds small animated primitives from key frames and checks what they show at a given time,
// which normals they carry, and how they are stored and loaded. Tests set CurrentTime and then
// read through CurrentVertex or CurrentNormal, which bring the computed frame up to date on
// demand. That frame is kept while FrameValid holds, so a test that wants another time either
// builds a new node or clears the flag. The storage tests save to a memory stream, check words at
// fixed offsets and load the bytes again, and the last one feeds hand-built bytes that must end in
// a known error.
constexpr uint32_t Pos3 = PrimitiveFormat::Triangles | PrimitiveFormat::Position3;
constexpr uint32_t Pos3Normal = Pos3 | PrimitiveFormat::Normal;

// A frame whose vertex v has position (base + v, 2 * base, -base) and normal `normal`.
std::unique_ptr<TsgPrimitive> Frame(uint32_t keyTime, float base, uint32_t format = Pos3, int vertices = 3,
                                    TsgVector normal = {0, 0, 0}) {
    // The format goes in before the vertex count, and the positions after both. A frame without
    // the Normal bit still gets the SetNormalV call; it adds nothing to the data, as a stored
    // three-vertex Pos3 frame holds just 9 floats.
    auto frame = std::make_unique<TsgPrimitive>();
    frame->SetFormat(format);
    frame->SetVertexCount(vertices);
    for (int v = 0; v < vertices; ++v) {
        frame->SetPosition(v, base + float(v), 2 * base, -base);
        frame->SetNormalV(v, normal);
    }
    frame->KeyTime = keyTime;
    return frame;
}

// The three components depend on base in different ways, so a swapped axis shows up as well as a
// wrong time. The ASSERT leaves this helper and not the calling test, which goes on with its next
// check.
void ExpectPosition(TsgAnimPrimitive& node, int v, float base) {
    const float* p = node.CurrentVertex(v);
    ASSERT_NE(p, nullptr);
    EXPECT_FLOAT_EQ(p[0], base + float(v));
    EXPECT_FLOAT_EQ(p[1], 2 * base);
    EXPECT_FLOAT_EQ(p[2], -base);
}

} // namespace

// The second frame differs from the first in both format and vertex count, so the values below can
// come from the first frame alone. The stride is counted in floats: 3 for the position plus 3 for
// the normal.
TEST(AnimPrimitive, FirstFrameGivesFormatAndVertexCount) {
    TsgAnimPrimitive node;
    EXPECT_EQ(node.GetAnimMode(), 2);
    node.AddFrame(Frame(0, 1, Pos3Normal, 4));
    node.AddFrame(Frame(10, 1, Pos3, 2));
    EXPECT_EQ(node.GetFormat(), Pos3Normal);
    EXPECT_EQ(node.GetStride(), 6);
    EXPECT_EQ(node.GetVertexCount(), 4);
    EXPECT_EQ(node.FrameCount(), 2);
    EXPECT_EQ(node.GetFrame(1)->KeyTime, 10u);
    EXPECT_EQ(node.GetFrame(2), nullptr);
}

// Positions are linear in the base, so a blend of two frames equals a frame built with the blended
// base. At time 150 the factor is (150 - 100) / (200 - 100) = 0.5, and 0.5 * 100 + 0.5 * 300 gives
// base 200.
TEST(AnimPrimitive, PositionsFollowTheKeyFrames) {
    struct Case {
        uint32_t time;
        float base; // frames hold bases 0 (t=0), 100 (t=100), 300 (t=200)
    };
    const Case cases[] = {
        {0, 0},      // time 0 always shows frame 0
        {25, 25},    // 0.75 * frame 0 + 0.25 * frame 1
        {100, 100},  // exactly at a key: f = 1, that frame unchanged
        {150, 200},  // halfway between frames 1 and 2
        {200, 300},  // the last key
        {5000, 300}, // past the last key: the last frame
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        // A new node for each case: a node that has already computed its frame would go on showing
        // the earlier time.
        TsgAnimPrimitive node;
        node.AddFrame(Frame(0, 0));
        node.AddFrame(Frame(100, 100));
        node.AddFrame(Frame(200, 300));
        node.CurrentTime = c.time;
        for (int v = 0; v < 3; ++v)
            ExpectPosition(node, v, c.base);
    }
}

// Changing CurrentTime does not invalidate the computed frame. The second check therefore still
// finds base 50 at time 100, and base 100 appears once FrameValid has been cleared.
TEST(AnimPrimitive, ComputedFrameIsKeptUntilInvalidated) {
    TsgAnimPrimitive node;
    node.AddFrame(Frame(0, 0));
    node.AddFrame(Frame(100, 100));
    node.CurrentTime = 50;
    ExpectPosition(node, 0, 50);
    node.CurrentTime = 100;
    ExpectPosition(node, 0, 50);
    node.FrameValid = false;
    ExpectPosition(node, 0, 100);
}

TEST(AnimPrimitive, NormalsByMode) {
    struct Case {
        uint8_t mode;
        TsgVector expected;
    };
    // Halfway between (1,0,0) and (0,1,0) lies (0.5, 0.5, 0), whose length is sqrt(0.5). Dividing
    // by it gives 0.7071 in x and y.
    const float h = float(std::sqrt(0.5));
    const Case cases[] = {
        {2, {h, h, 0}}, // interpolated halfway, renormalised
        {0, {0, 0, 1}}, // recomputed from the positions, whatever the frames say
        {1, {0, 0, 0}}, // left alone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        TsgAnimPrimitive node;
        node.SetAnimMode(c.mode);
        // Both frames put the triangle (0,0,0) (1,0,0) (0,1,0) at z 0 and scaled in x and y.
        auto a = Frame(0, 0, Pos3Normal, 3, {1, 0, 0});
        auto b = Frame(100, 0, Pos3Normal, 3, {0, 1, 0});
        // The raw pointers are taken while a and b still own their frames; after the moves below
        // both would be null. Vertices 1 and 2 lie at distance 1 in one frame and 3 in the other,
        // so they meet at 2 at time 50.
        for (TsgPrimitive* f : {a.get(), b.get()}) {
            f->SetPosition(0, 0, 0, 0);
            f->SetPosition(1, f == a.get() ? 1.0f : 3.0f, 0, 0);
            f->SetPosition(2, 0, f == a.get() ? 1.0f : 3.0f, 0);
        }
        node.AddFrame(std::move(a));
        node.AddFrame(std::move(b));
        node.CurrentTime = 50;
        for (int v = 0; v < 3; ++v) {
            const float* n = node.CurrentNormal(v);
            ASSERT_NE(n, nullptr);
            EXPECT_NEAR(n[0], c.expected.x, 1e-6);
            EXPECT_NEAR(n[1], c.expected.y, 1e-6);
            EXPECT_NEAR(n[2], c.expected.z, 1e-6);
        }
        // The position is interpolated in each of the three modes: 0.5 * 1 + 0.5 * 3 = 2.
        EXPECT_FLOAT_EQ(node.CurrentVertex(1)[0], 2.0f);
        // Mode 0 recomputes on every use, not only when the frame is computed.
        if (c.mode == 0) {
            // The overwritten normal has to be gone at the next read, although the computed frame
            // is still valid.
            node.SetNormal(0, 9, 9, 9);
            EXPECT_FLOAT_EQ(node.CurrentNormal(0)[2], 1.0f);
        }
    }
}

// At time 100 the second frame has full weight. Frame 0 holds x 2 at vertex 2 and a normal z of 1,
// so the zeros expected below show that these values are left untouched and not filled in from
// frame 0.
TEST(AnimPrimitive, FramesThatDisagreeAreReadOnlyAsFarAsTheyGo) {
    // A short second frame without normals: only its two vertices move, and no normal is read from it.
    TsgAnimPrimitive node;
    node.AddFrame(Frame(0, 0, Pos3Normal, 4, {0, 0, 1}));
    node.AddFrame(Frame(100, 100, Pos3, 2));
    node.CurrentTime = 100;
    ExpectPosition(node, 0, 100);
    ExpectPosition(node, 1, 100);
    EXPECT_FLOAT_EQ(node.CurrentVertex(2)[0], 0.0f);
    EXPECT_FLOAT_EQ(node.CurrentNormal(0)[2], 0.0f);

    // Past the last key, copying from a frame with a 2-float position takes only its two floats.
    TsgAnimPrimitive flat;
    flat.AddFrame(Frame(0, 0, Pos3, 2));
    auto narrow = std::make_unique<TsgPrimitive>();
    narrow->SetFormat(PrimitiveFormat::Triangles | PrimitiveFormat::Position2);
    narrow->SetVertexCount(2);
    // Two vertices of two floats each: vertex 1 is (9, 10), and its z stays 0 in the three-float
    // result.
    narrow->Data = {7, 8, 9, 10};
    flat.AddFrame(std::move(narrow));
    flat.CurrentTime = 1;
    const float* p = flat.CurrentVertex(1);
    EXPECT_EQ((std::vector<float>{p[0], p[1], p[2]}), (std::vector<float>{9, 10, 0}));
}

// The size is 16 bytes of header, 1 of mode, 4 of frame count and two frames of 72 bytes. Each
// frame is a complete chunk of its own: 16 bytes of header, five words and 9 floats, 16 + 20 + 36
// = 72. The frames therefore start at 21 and at 21 + 72 = 93.
TEST(AnimPrimitive, TwoFrameModelStoresIn165Bytes) {
    TsgAnimPrimitive source;
    // Mode 0 differs from the default of 2, so finding it after loading proves that it was read
    // from the stream.
    source.SetAnimMode(0);
    source.AddFrame(Frame(0, 1));
    source.AddFrame(Frame(60, 2));
    TMemoryStream stream;
    EXPECT_TRUE(source.SaveToStream(stream, true));
    const auto& bytes = stream.GetBytes();
    ASSERT_EQ(bytes.size(), 165u);
    EXPECT_EQ(WordAt(bytes, 0), 165);
    EXPECT_EQ(WordAt(bytes, 8), 4);
    EXPECT_EQ(bytes[16], 0); // the mode
    EXPECT_EQ(WordAt(bytes, 17), 2);
    for (size_t at : {21u, 93u}) {
        EXPECT_EQ(WordAt(bytes, at), 72);
        EXPECT_EQ(WordAt(bytes, at + 8), 3);
    }

    TMemoryStream in(bytes.data(), bytes.size());
    TsgAnimPrimitive loaded;
    loaded.LoadFromStream(in, true);
    EXPECT_EQ(loaded.GetAnimMode(), 0);
    ASSERT_EQ(loaded.FrameCount(), 2);
    EXPECT_EQ(loaded.GetFrame(1)->KeyTime, 60u);
    EXPECT_EQ(loaded.GetFrame(1)->Data, source.GetFrame(1)->Data);
    EXPECT_EQ(loaded.KeyTime, 0u);

    // Saved again without the header: the body alone, 16 bytes shorter.
    TMemoryStream bare;
    loaded.SaveToStream(bare, false);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 16, bytes.end()), bare.GetBytes());
}

// A frame may itself be an animated primitive. The class code in its chunk header, 4 here against
// 3 for a plain frame, decides which type the loader creates.
TEST(AnimPrimitive, NestedAnimatedFrameLoads) {
    TsgAnimPrimitive inner;
    inner.AddFrame(Frame(5, 1));
    auto innerCopy = std::make_unique<TsgAnimPrimitive>();
    {
        TMemoryStream s;
        inner.SaveToStream(s, true);
        // Saving leaves the position at the end of the stream, so it has to be rewound before
        // loading.
        s.SetPosition(0);
        innerCopy->LoadFromStream(s, true);
    }
    TsgAnimPrimitive outer;
    outer.AddFrame(std::move(innerCopy));
    outer.AddFrame(Frame(9, 2));
    TMemoryStream stream;
    outer.SaveToStream(stream, true);
    stream.SetPosition(0);

    TsgAnimPrimitive loaded;
    loaded.LoadFromStream(stream, true);
    ASSERT_EQ(loaded.FrameCount(), 2);
    auto* nested = dynamic_cast<TsgAnimPrimitive*>(loaded.GetFrame(0));
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(nested->KeyTime, 0u); // an animated frame's own key time is not stored
    EXPECT_EQ(nested->FrameCount(), 1);
    // Loading must stop exactly behind the last frame; a nested body read too short or too far
    // would show here.
    EXPECT_EQ(stream.GetPosition(), int64_t(stream.GetBytes().size()));
}

TEST(AnimPrimitive, DamagedOrHostileStoredFormIsRefused) {
    // One valid stored frame with the same 72-byte layout as above, put before the damage to show
    // that frames already read are kept.
    const TBytes goodFrame = TBytes().Header(72, 3).I32(3).I32(3).I32(0).I32(Pos3).I32(0).Append([] {
        TBytes data;
        for (int i = 0; i < 9; ++i)
            data.F32(float(i));
        return data;
    }());
    // Each level is a header, a mode and a frame count of 1, and its single frame is the next
    // level. The expected error is the nesting one and not a read error, so the limit must be
    // reached before the 40 levels run out.
    TBytes tooDeep;
    for (int level = 0; level < 40; ++level)
        tooDeep.Header(0, 4).U8(2).I32(1);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        std::string error;
        int framesKept;
        bool withHeader = false;
    };
    const Case cases[] = {
        {"unknown class code", TBytes().U8(2).I32(2).Append(goodFrame).Header(72, 7).Bytes,
         "Invalid stored geometry (unknown class code 7)", 1},
        {"frame cut short", TBytes().U8(2).I32(1).Header(72, 3).I32(3).Bytes, "Stream read error", 0},
        {"more frames promised than stored", TBytes().U8(2).I32(0x7FFFFFFF).Append(goodFrame).Bytes,
         "Stream read error", 1},
        {"negative frame count", TBytes().U8(2).I32(-4).Append(goodFrame).Bytes, "", 0},
        {"mode only", TBytes().U8(2).Bytes, "Stream read error", 0},
        {"nesting too deep", tooDeep.Bytes, "Invalid stored geometry (frames nested too deeply)", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TMemoryStream stream(c.bytes.data(), c.bytes.size());
        TsgAnimPrimitive node;
        // Stays empty when nothing is thrown, which is what the negative count expects: it loads
        // as no frames and no error.
        std::string error;
        try {
            node.LoadFromStream(stream, c.withHeader);
        } catch (const EDemoError& e) {
            error = e.what();
        }
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(node.FrameCount(), c.framesKept);
        node.CurrentTime = 1;
        node.UpdateAnimation(); // whatever was kept can be shown
    }
}
