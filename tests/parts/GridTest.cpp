// The grid part: its geometry, the texture coordinates that carry the perspective, and how it paints.
#include "parts/Grid.h"

#include "engine/Primitive.h"

#include "tests/parts/GeometryPartFixture.h"

#include <cmath>

using GridTest = GeometryPartTest;

namespace {

// s and t of vertex (c, r).
std::array<float, 2> TexCoord(const TsgPrimitive& grid, int c, int r) {
    const float* p = grid.Data.data() + (r * 40 + c) * grid.GetStride() + grid.GetTexCoordOffset(0);
    return {p[0], p[1]};
}

} // namespace

TEST_F(GridTest, GridCoversTheScreenAsAnIndexedTriangleList) {
    T8x8 part;
    part.Init(Context);
    const TsgPrimitive& grid = *part.Grid;
    EXPECT_EQ(grid.GetVertexCount(), 1600);
    EXPECT_EQ(grid.GetStride(), 5);
    ASSERT_EQ(grid.Indexes.size(), 9126u);
    EXPECT_EQ(std::vector<int32_t>(grid.Indexes.begin(), grid.Indexes.begin() + 12),
              (std::vector<int32_t>{0, 41, 40, 0, 1, 41, 1, 42, 41, 1, 2, 42}));
    EXPECT_EQ(grid.Indexes.back(), 1599);
    const float* first = grid.Data.data();
    const float* last = grid.Data.data() + 1599 * 5;
    EXPECT_EQ((std::vector<float>{first[0], first[1], first[2]}), (std::vector<float>{-1, -1, 0}));
    EXPECT_EQ((std::vector<float>{last[0], last[1], last[2]}), (std::vector<float>{1, 1, 0}));
}

TEST_F(GridTest, TextureCoordinatesFollowTheViewerHeightAndTime) {
    T8x8 part;
    part.Init(Context);
    const TsgPrimitive& grid = *part.Grid;

    // Time 0, h = 100: row 0 (Y = -100) has k = 1, row 10 (Y = -50) k = 2.
    part.UpdateTexCoords(0.0);
    for (int c = 0; c < 40; ++c) {
        EXPECT_FLOAT_EQ(TexCoord(grid, c, 0)[0], (-100.0f + 5.0f * c) / 255.0f);
        EXPECT_FLOAT_EQ(TexCoord(grid, c, 0)[1], 100.0f / 255.0f);
        EXPECT_FLOAT_EQ(TexCoord(grid, c, 10)[0], 2.0f * (-100.0f + 5.0f * c) / 255.0f);
        EXPECT_FLOAT_EQ(TexCoord(grid, c, 10)[1], 200.0f / 255.0f);
    }

    struct Case {
        double time;
        float height; // expected h near an extreme (0: anywhere); read back from row 0, where k = h / 100
    };
    for (const Case& c : {Case{201.0, 190.0f}, Case{603.0, 10.0f}, Case{1234.5, 0.0f}}) {
        SCOPED_TRACE(c.time);
        part.UpdateTexCoords(c.time);
        const float h = TexCoord(grid, 0, 0)[1] * 255.0f - float(c.time);
        if (c.height > 0) {
            EXPECT_NEAR(h, c.height, 0.1f);
        }
        EXPECT_NEAR(h, 90.0 * std::sin(c.time / 128.0) + 100.0, 1e-3);
        // The floor below the horizon mirrors the ceiling above it.
        for (int r = 1; r <= 19; ++r)
            for (int col : {0, 17, 39})
                EXPECT_EQ(TexCoord(grid, col, r), TexCoord(grid, col, 40 - r)) << r;
        // The horizon row stays finite: it repeats its neighbours, the rows nearest to it.
        for (int col = 0; col < 40; ++col) {
            EXPECT_TRUE(std::isfinite(TexCoord(grid, col, 20)[0]) &&
                        std::isfinite(TexCoord(grid, col, 20)[1]));
            EXPECT_EQ(TexCoord(grid, col, 20), TexCoord(grid, col, 19));
        }
    }
}

TEST_F(GridTest, PaintCoversTheFrameWithThePictureAndClearsDepthEveryTime) {
    // Left half of the picture red, right half green: at the top edge, s < 0 (the left of the screen)
    // wraps into the green half and s > 0 reads the red half.
    WriteTga("bg.tga", 64, 32, [](int x, int) {
        return x < 32 ? std::array<uint8_t, 3>{255, 0, 0} : std::array<uint8_t, 3>{0, 255, 0};
    });
    T8x8 part;
    part.Init(Context);
    for (bool first : {true, false}) {
        SCOPED_TRACE(first);
        FillBuffers(0, 0, 1, 1);
        glEnable(GL_CULL_FACE);
        part.PaintFrame(first, 1.0f, 0.0);
        EXPECT_FLOAT_EQ(DepthAt(5, 5), 1.0f);
        EXPECT_EQ(PixelAt(200, 595), (std::array<int, 4>{0, 255, 0, PixelAt(200, 595)[3]}));
        EXPECT_EQ(PixelAt(600, 595), (std::array<int, 4>{255, 0, 0, PixelAt(600, 595)[3]}));
        for (int y : {5, 150, 299, 300, 301, 450})
            EXPECT_NE(PixelAt(400, y)[2], 255) << "uncovered at " << y;
        // The part leaves its own matrices and restores every attribute.
        const auto projection = Matrix(GL_PROJECTION_MATRIX);
        EXPECT_FLOAT_EQ(projection[0], 1.0f);
        EXPECT_FLOAT_EQ(projection[5], -1.0f);
        EXPECT_FLOAT_EQ(projection[10], -1.0f);
        const auto modelView = Matrix(GL_MODELVIEW_MATRIX);
        for (int i = 0; i < 16; ++i)
            EXPECT_FLOAT_EQ(modelView[i], i % 5 == 0 ? 1.0f : 0.0f);
        EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}
