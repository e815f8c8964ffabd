// The geometry node: interleaved float vertices with an optional index list, drawn in immediate mode, from
// vertex arrays or from a buffer made once, with flat normals and a stored byte form (the model file format).
#pragma once

#include "engine/Tree.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

// Bits of a primitive's format word.
namespace PrimitiveFormat {
constexpr uint32_t Triangles = 1u << 0;
constexpr uint32_t TriangleStrip = 1u << 1;
constexpr uint32_t TriangleFan = 1u << 2;
constexpr uint32_t Position2 = 1u << 3;
constexpr uint32_t Position3 = 1u << 4;
constexpr uint32_t Position4 = 1u << 5;
constexpr uint32_t Normal = 1u << 6;
constexpr uint32_t Color3 = 1u << 7;
constexpr uint32_t Color4 = 1u << 8;
constexpr uint32_t Bit25 = 1u << 25;
// Texture coordinate set 0 to 7 of two or three floats.
constexpr uint32_t TexCoord2(int set) {
    return 1u << (9 + 2 * set);
}
constexpr uint32_t TexCoord3(int set) {
    return 1u << (10 + 2 * set);
}
} // namespace PrimitiveFormat

using TsgPrimitiveData = std::vector<float>;
using TsgPrimitiveIndexes = std::vector<int32_t>;

class TsgPrimitive;
using TsgPaintHandler = std::function<bool(TsgPrimitive&)>;

class TsgPrimitive : public TsgTree {
public:
    explicit TsgPrimitive(int32_t tag = 0);
    ~TsgPrimitive() override;

    // Stored form: [chunk header 2/3/0 when withHeader] Stride, VertexCount, IndexCount, Format, KeyTime,
    // then VertexCount x Stride floats. Outside input: counts are checked, a short or inconsistent stream
    // raises EDemoError.
    void LoadFromStream(TStream& stream, bool withHeader) override;
    bool SaveToStream(TStream& stream, bool withHeader) override;
    bool Action() override;

    // Format setters; only SetFormat recomputes the layout.
    void UsePositions3();
    void UseTriangles();
    void UseTexCoords2();
    void SetBit25();
    void SetFormat(uint32_t value);
    void UpdateLayout();

    void SetVertexCount(int32_t n);
    void SetIndexCount(int32_t n);

    // Vertex setters ignore indexes and sets outside the data and attributes the format lacks.
    void SetPosition(int32_t index, float x, float y, float z);
    void SetNormal(int32_t index, float x, float y, float z);
    void SetNormalV(int32_t index, const TsgVector& v) { SetNormal(index, v.x, v.y, v.z); }
    void SetTexCoord(int32_t set, int32_t index, float s, float t);

    // Chooses the vertex-array path when there are indexes to draw, the immediate path otherwise.
    void SelectPaintPath();
    // For a node whose vertices no longer change (a loaded model): drawn as PaintPlain draws it, but in one
    // draw from a buffer object made on the first paint (from Data where the context has no buffer objects).
    // Changes to Data after that first paint are not seen. The current colour and normal are left as they
    // were, and so are the client arrays.
    void SelectStaticPaintPath();
    bool PaintPlain();
    bool PaintVertexArray();
    bool PaintStatic();

    // Addresses inside Data; nullptr for a vertex that does not exist.
    virtual float* VertexAt(int32_t index);
    virtual float* NormalAt(int32_t index);
    virtual void ComputeNormals();
    virtual void ComputeIndexedNormals();
    virtual TsgVector FaceNormal(const float* a, const float* b, const float* c);
    virtual bool Assign(const TsgPrimitive& source);
    virtual void SpareHook1() {}
    virtual void SpareHook2() {}

    int32_t GetStride() const { return Stride; }
    int32_t GetVertexCount() const { return VertexCount; }
    int32_t GetIndexCount() const { return IndexCount; }
    uint32_t GetFormat() const { return Format; }
    int32_t GetPositionOffset() const { return PositionOffset; }
    int32_t GetNormalOffset() const { return NormalOffset; }
    int32_t GetColorOffset() const { return ColorOffset; }
    int32_t GetTexCoordOffset(int set) const { return set >= 0 && set < 8 ? TexCoordOffsets[set] : 0; }
    // Vertices that really lie in Data (fewer than VertexCount between SetFormat and SetVertexCount).
    int32_t UsableVertexCount() const;

    TsgPaintHandler OnPaint;
    TsgPrimitiveData Data;
    TsgPrimitiveIndexes Indexes; // written directly by users
    uint32_t KeyTime = 0;

protected:
    // True when `size` floats from `offset` lie inside one vertex.
    bool Fits(int32_t offset, int32_t size) const { return offset >= 0 && size <= Stride - offset; }
    bool Has(uint32_t bits) const { return (Format & bits) != 0; }
    // GL_TRIANGLES / _STRIP / _FAN by the first triangle bit set; false when none is.
    bool TriangleMode(unsigned& mode) const;

    int32_t Stride = 0;
    int32_t VertexCount = 0;
    int32_t IndexCount = 0;
    uint32_t Format = 0;
    int32_t PositionOffset = 0;
    int32_t NormalOffset = 0;
    int32_t ColorOffset = 0;
    int32_t TexCoordOffsets[8] = {};

private:
    // Floats a paint sends of each attribute (0: none) and whether it sends normals.
    struct TAttributeSizes {
        int Position = 0, Color = 0, TexCoord = 0;
        bool Normal = false;
    };
    // What PaintPlain sends, for PaintStatic to send the same.
    TAttributeSizes PlainSizes() const;
    // Points the client arrays at the vertices starting at `base` (an address, or an offset into the
    // bound buffer) and switches off those the sizes leave out.
    void PointArrays(const TAttributeSizes& sizes, uintptr_t base);

    // Indexes that pass the checks, rebuilt only when some do not; kept to avoid per-frame allocation.
    std::vector<uint32_t> DrawIndexes;
    // PaintStatic's buffer object (0: none, the vertices are sent from Data), the vertices in it and the
    // context it was made for (CurrentGLContextId).
    uint32_t StaticBuffer = 0;
    int32_t StaticCount = 0;
    uint64_t StaticContext = 0;
};

// Floats in count vertices of `stride` floats; raises EDemoError for a negative count or a byte size that a
// stored chunk (32-bit size field) cannot hold.
size_t CheckedFloatCount(int32_t count, int32_t stride);
