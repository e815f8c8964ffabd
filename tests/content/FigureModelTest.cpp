// The speaker part's figure: a stored primitive with its chunk header, a closed triangle list whose
// normals face outwards, sized for the part's view.
#include "engine/Primitive.h"
#include "platform/Stream.h"
#include "tests/content/ContentFiles.h"
#include "tools/gen/FigureFormat.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace {

using TV = std::array<double, 3>;
TV Sub(TV a, TV b) {
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
TV Cross(TV a, TV b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double Dot(TV a, TV b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

struct TFigure {
    std::vector<uint8_t> Bytes;
    int32_t VertexCount = 0;
    TV Position(int v) const { return Read(v, 0); }
    TV Normal(int v) const { return Read(v, 3); }
    TV Read(int v, int offset) const {
        const size_t at = 36 + (static_cast<size_t>(v) * 6 + offset) * 4;
        return {LeFloat(Bytes, at), LeFloat(Bytes, at + 4), LeFloat(Bytes, at + 8)};
    }
};

TFigure LoadFigure() {
    TFigure f;
    f.Bytes = ReadBytes(RunDir() + "/gubbe.myformat");
    if (f.Bytes.size() >= 36) f.VertexCount = Le32(f.Bytes, 20);
    return f;
}

TEST(FigureModel, IsAStoredPrimitiveWithItsChunkHeader) {
    const TFigure f = LoadFigure();
    ASSERT_GE(f.Bytes.size(), 36u);
    EXPECT_EQ(Le32(f.Bytes, 0), static_cast<int32_t>(f.Bytes.size())) << "chunk size covers the whole file";
    EXPECT_EQ(Le32(f.Bytes, 4), 2);  // group: geometry
    EXPECT_EQ(Le32(f.Bytes, 8), 3);  // class: primitive
    EXPECT_EQ(Le32(f.Bytes, 12), 0); // reserved
    const uint32_t format = static_cast<uint32_t>(Le32(f.Bytes, 28));
    EXPECT_EQ(format & 7u, 1u) << "a triangle list";
    EXPECT_EQ(format & (7u << 3), 1u << 4) << "three-float positions";
    EXPECT_NE(format & (1u << 6), 0u) << "normals";
    EXPECT_EQ(format & ~((1u << 0) | (1u << 4) | (1u << 6) | (1u << 25)), 0u) << "no colours or texture sets";
    EXPECT_EQ(Le32(f.Bytes, 16), 6) << "stride agrees with the format";
    EXPECT_EQ(Le32(f.Bytes, 24), 0) << "no index list";
    EXPECT_EQ(Le32(f.Bytes, 32), 0) << "key time";
    EXPECT_EQ(f.Bytes.size(), 36u + static_cast<size_t>(f.VertexCount) * 6 * 4);
    EXPECT_EQ(f.VertexCount % 3, 0);
    EXPECT_GE(f.VertexCount / 3, 2000) << "a few thousand triangles";
    EXPECT_LE(f.VertexCount / 3, 10000);
}

// The speaker part's way in: the engine's primitive reads the whole file with its header and ends up with
// the same vertices, laid out as positions followed by normals.
TEST(FigureModel, LoadsIntoTheEnginesPrimitive) {
    const TFigure f = LoadFigure();
    ASSERT_GT(f.VertexCount, 0);
    TFileStream stream(RunDir() + "/gubbe.myformat", TFileMode::OpenRead);
    TsgPrimitive model;
    model.LoadFromStream(stream, true);
    EXPECT_EQ(stream.GetPosition(), stream.GetSize());
    EXPECT_EQ(model.GetVertexCount(), f.VertexCount);
    EXPECT_EQ(model.GetStride(), 6);
    EXPECT_EQ(model.GetPositionOffset(), 0);
    EXPECT_EQ(model.GetNormalOffset(), 3);
    for (int v : {0, f.VertexCount / 2, f.VertexCount - 1}) {
        const TV p = f.Position(v), n = f.Normal(v);
        const float* at = model.VertexAt(v);
        const float* normal = model.NormalAt(v);
        ASSERT_NE(at, nullptr);
        ASSERT_NE(normal, nullptr);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(at[k], static_cast<float>(p[k]));
            EXPECT_EQ(normal[k], static_cast<float>(n[k]));
        }
    }
}

TEST(FigureModel, FitsTheViewAndFillsMostOfIt) {
    const TFigure f = LoadFigure();
    ASSERT_GT(f.VertexCount, 0);
    TV lo{1e9, 1e9, 1e9}, hi{-1e9, -1e9, -1e9};
    for (int v = 0; v < f.VertexCount; ++v) {
        const TV p = f.Position(v);
        for (int k = 0; k < 3; ++k) {
            ASSERT_TRUE(std::isfinite(p[k]));
            lo[k] = std::min(lo[k], p[k]);
            hi[k] = std::max(hi[k], p[k]);
        }
    }
    for (int k = 0; k < 3; ++k) {
        EXPECT_GE(lo[k], -FigureFormat::kHalfExtent) << "axis " << k;
        EXPECT_LE(hi[k], FigureFormat::kHalfExtent) << "axis " << k;
        EXPECT_NEAR(lo[k] + hi[k], 0.0, 1.0) << "centred on the point the part sways it about";
    }
    EXPECT_GT(hi[1] - lo[1], 150.0) << "tall enough to fill the view";
}

// Every normal is a unit vector on the outer side of its triangle, the triangles wind counter-clockwise seen
// from outside (so the surface encloses a positive volume), and seen from the figure's centre the surface
// faces away from it almost everywhere.
TEST(FigureModel, NormalsFaceOutwards) {
    const TFigure f = LoadFigure();
    ASSERT_GT(f.VertexCount, 0);
    double volume = 0.0, area = 0.0, areaFacingOut = 0.0;
    int wrongSide = 0, notUnit = 0;
    for (int t = 0; t < f.VertexCount / 3; ++t) {
        const TV a = f.Position(3 * t), b = f.Position(3 * t + 1), c = f.Position(3 * t + 2);
        const TV face = Cross(Sub(b, a), Sub(c, a));
        const double twiceArea = std::sqrt(Dot(face, face));
        for (int k = 0; k < 3; ++k) {
            const TV n = f.Normal(3 * t + k);
            if (std::fabs(Dot(n, n) - 1.0) > 1e-3) ++notUnit;
            if (Dot(n, face) <= 0.0) ++wrongSide;
        }
        volume += Dot(a, Cross(b, c)) / 6.0;
        const TV centroid{(a[0] + b[0] + c[0]) / 3, (a[1] + b[1] + c[1]) / 3, (a[2] + b[2] + c[2]) / 3};
        area += twiceArea;
        if (Dot(face, centroid) > 0.0) areaFacingOut += twiceArea;
    }
    EXPECT_EQ(notUnit, 0);
    EXPECT_EQ(wrongSide, 0);
    EXPECT_GT(volume, 0.0);
    // Limbs face each other and the body on their inner sides; most of the skin still faces away.
    EXPECT_GT(areaFacingOut / area, 0.6);
}

} // namespace
