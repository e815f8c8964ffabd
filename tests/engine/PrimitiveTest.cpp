// Primitive layout, vertex setters, flat normals and the stored form, including damaged and hostile input.
#include "engine/Primitive.h"
#include "platform/DemoError.h"
#include "platform/Stream.h"

#include "tests/engine/GeometryBytes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <string>

namespace {

// Checks that a geometry node turns its format bits into a vertex layout counted in floats, and
// that setters, normal passes, copying and storage keep to that layout. Bits builds the formats by
// hand, so expected offsets don't depend on the node's own format setters. The order of calls
// matters: SetFormat settles the offsets and the stride, then SetVertexCount sizes the float array
// by that stride. For the stored form, LoadError turns a thrown EDemoError into its text, so good
// and damaged input can be compared against plain strings.
uint32_t Bits(std::initializer_list<int> bits) {
    uint32_t format = 0;
    for (int b : bits)
        format |= 1u << b;
    return format;
}

// Loads `bytes` into a fresh primitive and returns the error text, or "" when the load went through.
std::string LoadError(const std::vector<uint8_t>& bytes, bool withHeader, TsgPrimitive& node) {
    TMemoryStream stream(bytes.data(), bytes.size());
    try {
        node.LoadFromStream(stream, withHeader);
    } catch (const EDemoError& e) {
        return e.what();
    }
    return "";
}

} // namespace

TEST(Primitive, LayoutFollowsTheFormatBits) {
    struct Case {
        std::initializer_list<int> bits;
        int normal, color;
        int tex[8];
        int stride;
    };
    // Attributes are packed in the order position, normal, colour, texture sets 0 to 7. An absent
    // one takes no room, and its offset is where it would have started. In the first row bit 4
    // gives 3 position floats, bit 6 gives 3 normal floats, bit 8 gives 4 colour floats and bit 9
    // gives 2 for set 0, so the offsets are 3, 6 and 10 and the stride is 12. Bit 15 gives set 3
    // eight floats, which moves set 4 from 3 to 11.
    const Case cases[] = {
        {{4, 6, 8, 9}, 3, 6, {10, 12, 12, 12, 12, 12, 12, 12}, 12},
        {{4, 15}, 3, 3, {3, 3, 3, 3, 11, 11, 11, 11}, 11},
        {{3, 7, 10}, 2, 2, {5, 8, 8, 8, 8, 8, 8, 8}, 8},
        {{5, 6}, 4, 7, {7, 7, 7, 7, 7, 7, 7, 7}, 7},
        {{4, 11, 14}, 3, 3, {3, 3, 5, 8, 8, 8, 8, 8}, 8},
        // Both bits of a size group: the larger governs.
        {{3, 4, 5, 7, 8, 23, 24}, 4, 4, {8, 8, 8, 8, 8, 8, 8, 8}, 20},
        {{4, 9, 11, 13, 15, 17, 19, 21, 23}, 3, 3, {3, 5, 7, 9, 17, 25, 33, 41}, 49},
        {{}, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        TsgPrimitive node;
        node.SetFormat(Bits(c.bits));
        // A failing row is identified in the output by its numeric format, since the rows carry no
        // name.
        SCOPED_TRACE(node.GetFormat());
        EXPECT_EQ(node.GetPositionOffset(), 0);
        EXPECT_EQ(node.GetNormalOffset(), c.normal);
        EXPECT_EQ(node.GetColorOffset(), c.color);
        for (int set = 0; set < 8; ++set)
            EXPECT_EQ(node.GetTexCoordOffset(set), c.tex[set]) << "set " << set;
        EXPECT_EQ(node.GetStride(), c.stride);
    }
}

TEST(Primitive, FreshNodeLaysOutOnFirstVertexCount) {
    TsgPrimitive node;
    // The number is bits 0, 4 and 25: 1 + 16 + 33554432. Bit 4 means three position floats, yet
    // the stride stays 0 until something lays the vertex out.
    EXPECT_EQ(node.GetFormat(), 33554449u);
    EXPECT_EQ(node.GetStride(), 0);
    node.UseTexCoords2();
    EXPECT_EQ(node.GetStride(), 0); // format setters do not lay out
    node.SetVertexCount(1600);
    EXPECT_EQ(node.GetStride(), 5);
    // Three position floats and two texture coordinates make a stride of 5, so 1600 vertices need
    // 8000 floats.
    EXPECT_EQ(node.Data.size(), 8000u);
    node.SetIndexCount(9126);
    EXPECT_EQ(node.Indexes.size(), 9126u);
    EXPECT_THROW(node.SetVertexCount(-1), EDemoError);
    // The refused count must leave the earlier one in place, so the count and the data still agree
    // after the exception.
    EXPECT_EQ(node.GetVertexCount(), 1600);
}

TEST(Primitive, SettersWriteOnlyAttributesThatExist) {
    struct Case {
        const char* what;
        uint32_t format;
        int vertices;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*set)(TsgPrimitive&);
        // The whole float array after the call, so a write to a wrong place shows up as well as a
        // missing one.
        std::vector<float> expected;
    };
    // With bits 0, 4, 6 and 9 a vertex is 3 + 3 + 2 = 8 floats, so the texture coordinates of
    // vertex 1 land at 8 + 6 = 14. SetTexCoord takes the set first and the vertex second. The
    // remaining rows must change nothing. In the last one the absent set has offset 3, equal to
    // the stride, so a write there would fall beyond the only vertex.
    const Case cases[] = {
        {"position",
         Bits({0, 4, 6, 9}),
         2,
         [](TsgPrimitive& p) { p.SetPosition(1, 1, 2, 3); },
         {0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 0, 0, 0, 0, 0}},
        {"normal",
         Bits({0, 4, 6, 9}),
         2,
         [](TsgPrimitive& p) { p.SetNormal(0, 4, 5, 6); },
         {0, 0, 0, 4, 5, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"texcoord",
         Bits({0, 4, 6, 9}),
         2,
         [](TsgPrimitive& p) { p.SetTexCoord(0, 1, 7, 8); },
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7, 8}},
        {"position of a 4-float format",
         Bits({0, 5}),
         1,
         [](TsgPrimitive& p) { p.SetPosition(0, 1, 2, 3); },
         {0, 0, 0, 0}},
        {"normal without normals",
         Bits({0, 4}),
         1,
         [](TsgPrimitive& p) { p.SetNormal(0, 1, 2, 3); },
         {0, 0, 0}},
        {"index past the end",
         Bits({0, 4}),
         1,
         [](TsgPrimitive& p) { p.SetPosition(1, 1, 2, 3); },
         {0, 0, 0}},
        {"negative index", Bits({0, 4}), 1, [](TsgPrimitive& p) { p.SetPosition(-1, 1, 2, 3); }, {0, 0, 0}},
        {"set out of range",
         Bits({0, 4, 9}),
         1,
         [](TsgPrimitive& p) { p.SetTexCoord(8, 0, 1, 2); },
         {0, 0, 0, 0, 0}},
        {"set absent at the end of the vertex",
         Bits({0, 4}),
         1,
         [](TsgPrimitive& p) { p.SetTexCoord(0, 0, 1, 2); },
         {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TsgPrimitive node;
        node.SetFormat(c.format);
        node.SetVertexCount(c.vertices);
        c.set(node);
        // This also relies on SetVertexCount filling new vertices with zeros, as untouched floats
        // are expected to be 0.
        EXPECT_EQ(node.Data, c.expected);
    }
}

TEST(Primitive, FlatNormalsHaveOppositeOrientationsWithAndWithoutIndexes) {
    TsgPrimitive node;
    node.SetFormat(Bits({0, 4, 6}));
    node.SetVertexCount(4);
    node.SetPosition(0, 0, 0, 0);
    node.SetPosition(1, 1, 0, 0);
    node.SetPosition(2, 0, 1, 0);
    node.SetPosition(3, 5, 5, 5); // no full triangle: untouched by ComputeNormals

    // Without indexes, vertices are taken three at a time. The edges (1,0,0) and (0,1,0) have the
    // cross product (0,0,1), which goes to all three corners.
    node.ComputeNormals();
    for (int v = 0; v < 3; ++v) {
        const float* n = node.NormalAt(v);
        EXPECT_FLOAT_EQ(n[0], 0.0f);
        EXPECT_FLOAT_EQ(n[1], 0.0f);
        EXPECT_FLOAT_EQ(n[2], 1.0f);
    }
    EXPECT_FLOAT_EQ(node.NormalAt(3)[2], 0.0f);

    // Indexed; a triangle naming a vertex that does not exist is skipped, as is the dangling last index.
    node.SetIndexCount(7);
    // Read as triangles this is 0-1-2, then 3-9-1, then a lone 3. Only four vertices exist, so
    // index 9 drops the whole second triangle, and vertex 3 must not receive a normal from it.
    node.Indexes = {0, 1, 2, 3, 9, 1, 3};
    node.ComputeIndexedNormals();
    for (int v = 0; v < 3; ++v)
        EXPECT_FLOAT_EQ(node.NormalAt(v)[2], -1.0f);
    EXPECT_FLOAT_EQ(node.NormalAt(3)[2], 0.0f);

    // Only triangle lists get indexed normals.
    node.SetNormal(0, 0, 0, 0);
    // Bit 1 replaces bit 0 while the attributes stay the same, so the stride is still 6 and the
    // data remains readable. The normal of vertex 0 was just cleared, so any value other than 0
    // would show that the pass had run.
    node.SetFormat(Bits({1, 4, 6}));
    node.ComputeIndexedNormals();
    EXPECT_FLOAT_EQ(node.NormalAt(0)[2], 0.0f);
}

TEST(Primitive, StoredFormRoundTripsWithAndWithoutHeader) {
    TsgPrimitive source;
    source.SetFormat(Bits({0, 4, 6, 9, 25}));
    source.SetVertexCount(3);
    // Multiples of one half are exact in a float, so the loaded data can be compared for equality.
    // The 24 values run from -3 to 8.5.
    for (size_t i = 0; i < source.Data.size(); ++i)
        source.Data[i] = 0.5f * float(i) - 3.0f;
    source.SetIndexCount(6);
    // Larger than a signed 32-bit integer can hold, so a load that went through a signed value and
    // widened it would not return the same number.
    source.KeyTime = 4000000000u;

    for (bool withHeader : {true, false}) {
        SCOPED_TRACE(withHeader);
        TMemoryStream stream;
        EXPECT_TRUE(source.SaveToStream(stream, withHeader));
        const auto& bytes = stream.GetBytes();
        // Five 32-bit words, then 3 vertices of 8 floats of 4 bytes: 20 + 96 = 116 bytes. The
        // optional header adds four words, and its first word counts the header too, giving 132.
        const size_t body = 20 + 3 * 8 * 4;
        ASSERT_EQ(bytes.size(), body + (withHeader ? 16 : 0));
        if (withHeader) {
            EXPECT_EQ(WordAt(bytes, 0), int32_t(body + 16));
            EXPECT_EQ(WordAt(bytes, 4), 2);
            EXPECT_EQ(WordAt(bytes, 8), 3);
            EXPECT_EQ(WordAt(bytes, 12), 0);
        }
        EXPECT_EQ(WordAt(bytes, withHeader ? 16 : 0), 8); // the stride leads the body

        TsgPrimitive loaded;
        EXPECT_EQ(LoadError(bytes, withHeader, loaded), "");
        EXPECT_EQ(loaded.GetFormat(), source.GetFormat());
        EXPECT_EQ(loaded.GetStride(), 8);
        EXPECT_EQ(loaded.GetVertexCount(), 3);
        // The index count survives the round trip although the index array does not, so after a
        // load the count can't be used as the size of Indexes.
        EXPECT_EQ(loaded.GetIndexCount(), 6);
        EXPECT_TRUE(loaded.Indexes.empty()); // indexes are not stored
        EXPECT_EQ(loaded.KeyTime, 4000000000u);
        EXPECT_EQ(loaded.Data, source.Data);
    }
}

TEST(Primitive, HeaderReadAsBodyGivesTheHeaderWords) {
    TsgPrimitive source;
    source.SetVertexCount(2);
    TMemoryStream stream;
    source.SaveToStream(stream, true);

    TsgPrimitive loaded;
    // The load succeeds because nothing in the stream marks whether a header is present, so the
    // caller has to know. Every field is read four words early, and format 0 gives a stride of 0,
    // so two vertices need no floats and the rest of the stream is left unread.
    EXPECT_EQ(LoadError(stream.GetBytes(), false, loaded), "");
    EXPECT_EQ(loaded.GetVertexCount(), 2); // the group
    EXPECT_EQ(loaded.GetIndexCount(), 3);  // the class code
    EXPECT_EQ(loaded.GetFormat(), 0u);     // reserved
    EXPECT_EQ(loaded.GetStride(), 0);      // recomputed from that format
    EXPECT_EQ(loaded.KeyTime, 3u);         // the stored stride
    EXPECT_TRUE(loaded.Data.empty());
}

TEST(Primitive, StoredStrideIsIgnoredInFavourOfTheFormat) {
    // The body's words are stride, vertex count, index count, format and key time. Bit 3 gives two
    // position floats, so exactly two are read. Trusting the stored 99 would ask for far more than
    // the stream holds.
    const auto bytes = TBytes().I32(99).I32(1).I32(0).I32(Bits({0, 3})).I32(7).F32(1.5f).F32(2.5f).Bytes;
    TsgPrimitive loaded;
    EXPECT_EQ(LoadError(bytes, false, loaded), "");
    EXPECT_EQ(loaded.GetStride(), 2);
    EXPECT_EQ(loaded.Data, (std::vector<float>{1.5f, 2.5f}));
}

TEST(Primitive, DamagedOrHostileStoredFormIsRefused) {
    const uint32_t pos3 = Bits({0, 4});
    // Builds the five leading words with stride and key time 0, so each row varies only the counts
    // and the format and appends whatever floats it needs.
    const auto body = [](int32_t vertices, int32_t indexes, uint32_t format) {
        return TBytes().I32(0).I32(vertices).I32(indexes).I32(format).I32(0);
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool withHeader;
        std::string error;
    };
    // Rows differ in where the load must stop. Two vertices of 3 floats need 24 bytes but only 16
    // follow, and 0x01000000 vertices would need about 200 MB with 4 bytes present. In the last
    // row the stride is 16, so 0x08000000 vertices make 2^31 floats, one more than a signed 32-bit
    // integer holds, and 2^33 bytes, which wraps to 0 in 32 bits.
    const Case cases[] = {
        {"empty stream", {}, false, "Stream read error"},
        {"header only", TBytes().Header(36, 3).Bytes, true, "Stream read error"},
        {"fields cut short", TBytes().I32(3).I32(1).I32(0).Bytes, false, "Stream read error"},
        {"data cut short", body(2, 0, pos3).F32(1).F32(2).F32(3).F32(4).Bytes, false, "Stream read error"},
        {"count beyond the stream", body(0x01000000, 0, pos3).F32(1).Bytes, false, "Stream read error"},
        {"negative vertex count", body(-1, 0, pos3).Bytes, false, "Invalid stored geometry (negative count)"},
        {"negative index count", body(1, -5, pos3).F32(0).F32(0).F32(0).Bytes, false,
         "Invalid stored geometry (negative count)"},
        {"size overflow", body(0x7FFFFFFF, 0, Bits({0, 5, 6, 8, 10})).Bytes, false,
         "Invalid stored geometry (size overflow)"},
        {"size overflow in 32 bits only", body(0x08000000, 0, Bits({0, 4, 6, 8, 10, 12})).Bytes, false,
         "Invalid stored geometry (size overflow)"},
    };
    const std::string path = ::testing::TempDir() + "vellum_damaged.myformat";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TsgPrimitive node;
        EXPECT_EQ(LoadError(c.bytes, c.withHeader, node), c.error);
        // Whatever was read, the data never claims more vertices than it holds.
        EXPECT_LE(size_t(node.UsableVertexCount()) * size_t(node.GetStride()), node.Data.size());

        // Read from a file, the same message names it and, when the bytes ran out, where the file ends.
        {
            // The inner block closes the file before it is opened again for reading, so the bytes
            // are on disk by then.
            TFileStream file(path, TFileMode::Create);
            file.Write(c.bytes.data(), c.bytes.size());
        }
        // Only a short read reports the end position. A negative count or an overflow is found in
        // the values themselves, so those messages gain just the path.
        const bool shortRead = c.error == "Stream read error";
        const std::string named =
            c.error + " in " + path +
            (shortRead ? ": the file ends at byte " + std::to_string(c.bytes.size()) : "");
        TFileStream file(path, TFileMode::OpenRead);
        TsgPrimitive fromFile;
        try {
            fromFile.LoadFromStream(file, c.withHeader);
            // Reached only when the load returned normally. The failure is recorded and the loop
            // goes on to the next row.
            ADD_FAILURE() << "no error";
        } catch (const EDemoError& e) {
            EXPECT_EQ(std::string(e.what()), named);
        }
    }
    std::remove(path.c_str());
}

TEST(Primitive, AssignCopiesFormatAndVerticesOnly) {
    TsgPrimitive source;
    source.SetFormat(Bits({2, 4, 7}));
    source.SetVertexCount(2);
    for (size_t i = 0; i < source.Data.size(); ++i)
        source.Data[i] = float(i);
    source.SetIndexCount(3);
    source.KeyTime = 9;

    TsgPrimitive copy;
    EXPECT_TRUE(copy.Assign(source));
    EXPECT_EQ(copy.GetFormat(), source.GetFormat());
    // Three position floats from bit 4 and three colour floats from bit 7.
    EXPECT_EQ(copy.GetStride(), 6);
    EXPECT_EQ(copy.Data, source.Data);
    EXPECT_EQ(copy.GetIndexCount(), 0);
    EXPECT_EQ(copy.KeyTime, 0u);
}

TEST(Primitive, VertexAddressesStayInsideTheData) {
    TsgPrimitive node;
    node.SetVertexCount(2);              // stride 3
    node.SetFormat(Bits({0, 4, 6, 10})); // stride 9, data still 6 floats
    // Six floats don't fill one vertex of nine, so no vertex is usable although the vertex count
    // is still 2. Changing the format does not resize the data. Setting the count again does.
    EXPECT_EQ(node.UsableVertexCount(), 0);
    EXPECT_EQ(node.VertexAt(0), nullptr);
    node.SetVertexCount(2);
    EXPECT_EQ(node.UsableVertexCount(), 2);
    EXPECT_EQ(node.VertexAt(1), node.Data.data() + 9);
    // Vertex 1 starts at float 9 and its normal follows the three position floats, hence 12.
    EXPECT_EQ(node.NormalAt(1), node.Data.data() + 12);
    EXPECT_EQ(node.VertexAt(2), nullptr);
    EXPECT_EQ(node.VertexAt(-1), nullptr);
}
