// Geometry node: layout from the format word, immediate and vertex-array drawing, flat normals, stored form.
#include "engine/Primitive.h"

#include "engine/ChuncFormat.h"
#include "engine/GLError.h"
#include "platform/GLContext.h"
#include "platform/OpenGL.h"

#include "platform/DemoError.h"
#include "platform/Stream.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace PF = PrimitiveFormat;

// Keeps a mesh node's vertices as one run of floats and paints it through OpenGL. The format word
// decides which attributes a vertex has, and the layout derived from it gives the offsets and
// stride that vertex access, normals, painting and storage work from. After a format change the
// layout and then the vertex count must be set again before Data is filled. Painting goes through
// OnPaint, which leads to immediate calls, indexed client arrays or a buffer object. The counts
// and the vectors can disagree, so drawing and normals clamp to what the vectors hold.
size_t CheckedFloatCount(int32_t count, int32_t stride) {
    if (count < 0 || stride < 0) throw EDemoError("Invalid stored geometry (negative count)");
    // A chunk's size is a 32-bit field, so no stored node may hold more bytes than it can count.
    const int64_t bytes = int64_t(count) * int64_t(stride) * 4;
    if (bytes > std::numeric_limits<int32_t>::max())
        throw EDemoError("Invalid stored geometry (size overflow)");
    return static_cast<size_t>(count) * static_cast<size_t>(stride);
}

namespace {

// Stored floats are little-endian, so where this is false the whole float block is swapped after
// reading and before writing.
constexpr bool HostIsLittleEndian() {
    return __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;
}

// Goes through a 32-bit integer with memcpy, because a swapped pattern need not be a meaningful
// float and a cast pointer would break the aliasing rules. 1.0f, which is 0x3F800000, becomes
// 0x0000803F. Swapping twice restores the value, so loading and saving share this.
void SwapFloatBytes(float* data, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        uint32_t w;
        std::memcpy(&w, &data[i], 4);
        w = __builtin_bswap32(w);
        std::memcpy(&data[i], &w, 4);
    }
}

} // namespace

// The three setters change only the format word. Stride therefore stays 0 until the first
// SetVertexCount or an explicit layout, and until then the vertex setters do nothing.
TsgPrimitive::TsgPrimitive(int32_t tag) : TsgTree(tag) {
    OnPaint = [](TsgPrimitive& node) { return node.PaintPlain(); };
    UsePositions3();
    UseTriangles();
    SetBit25();
}

TsgPrimitive::~TsgPrimitive() {
    // A buffer name has meaning only in its own context. Deleting it while another context is
    // current could hit an unrelated buffer with the same number.
    if (StaticBuffer != 0 && StaticContext == CurrentGLContextId()) glDeleteBuffers(1, &StaticBuffer);
}

//----------------------------------------------------------------------------------------------------------
// Format and layout

void TsgPrimitive::UsePositions3() {
    Format = (Format | PF::Position3) & ~(PF::Position2 | PF::Position4);
}

void TsgPrimitive::UseTriangles() {
    Format = (Format | PF::Triangles) & ~(PF::TriangleStrip | PF::TriangleFan);
}

void TsgPrimitive::UseTexCoords2() {
    Format |= PF::TexCoord2(0);
}

void TsgPrimitive::SetBit25() {
    Format |= PF::Bit25;
}

void TsgPrimitive::SetFormat(uint32_t value) {
    Format = value;
    UpdateLayout();
}

// Packs position, normal, colour and sets 0 to 7 in that order. Position3 with Normal and
// TexCoord2(0) gives offsets 0, 3 and 6 and a stride of 8 floats. Data is not rearranged, so
// floats already in it are read under the new layout.
void TsgPrimitive::UpdateLayout() {
    int32_t offset = 0;
    PositionOffset = 0;
    // When several width bits are set the widest one gets its room, so a narrower reading still
    // fits inside it.
    offset += Has(PF::Position4) ? 4 : Has(PF::Position3) ? 3 : Has(PF::Position2) ? 2 : 0;
    NormalOffset = offset;
    offset += Has(PF::Normal) ? 3 : 0;
    ColorOffset = offset;
    offset += Has(PF::Color4) ? 4 : Has(PF::Color3) ? 3 : 0;
    for (int set = 0; set < 8; ++set) {
        // An absent set gets the offset where the next one would start, so an offset alone does
        // not show that a set is there; the paint code also tests the format bit.
        TexCoordOffsets[set] = offset;
        // Sets 3 to 7 take four times their float count: the stored format depends on it.
        const int32_t scale = set < 3 ? 1 : 4;
        // A two-float set 3 thus takes 8 floats and a three-float one 12. With the widest choice
        // everywhere the stride is 4 + 3 + 4 + 9 + 60 = 80 floats.
        offset += Has(PF::TexCoord3(set)) ? 3 * scale : Has(PF::TexCoord2(set)) ? 2 * scale : 0;
    }
    Stride = offset;
}

void TsgPrimitive::SetVertexCount(int32_t n) {
    // Without this, a node set up only through the bit setters would still have a zero stride and
    // get no floats.
    if (Stride == 0) UpdateLayout();
    // Runs before anything is stored, so a refused count leaves VertexCount and Data as they were.
    const size_t floats = CheckedFloatCount(n, Stride);
    VertexCount = n;
    Data.resize(floats, 0.0f);
}

void TsgPrimitive::SetIndexCount(int32_t n) {
    if (n < 0) throw EDemoError("Invalid stored geometry (negative count)");
    // The paint path is not chosen again here: SelectPaintPath has to be called once the indexes
    // exist.
    IndexCount = n;
    Indexes.resize(static_cast<size_t>(n), 0);
}

// Counts whole vertices only. Nine floats stored as 3 vertices of stride 3 become 1 usable vertex
// when SetFormat moves the stride to 8, until SetVertexCount resizes Data.
int32_t TsgPrimitive::UsableVertexCount() const {
    if (Stride <= 0 || VertexCount <= 0) return 0;
    const size_t inData = Data.size() / static_cast<size_t>(Stride);
    return static_cast<int32_t>(std::min(static_cast<size_t>(VertexCount), inData));
}

//----------------------------------------------------------------------------------------------------------
// Vertex access

float* TsgPrimitive::VertexAt(int32_t index) {
    // The test is against the vertices in Data, so a returned pointer has Stride floats behind it.
    // It holds only until Data is resized.
    if (index < 0 || index >= UsableVertexCount()) return nullptr;
    return Data.data() + static_cast<size_t>(index) * static_cast<size_t>(Stride);
}

float* TsgPrimitive::NormalAt(int32_t index) {
    float* p = VertexAt(index);
    return p && Fits(NormalOffset, 3) ? p + NormalOffset : nullptr;
}

void TsgPrimitive::SetPosition(int32_t index, float x, float y, float z) {
    // Fits also turns away a node whose layout has not been worked out: with Stride 0, three
    // floats do not fit.
    if (!Has(PF::Position3) || !Fits(PositionOffset, 3)) return;
    if (float* p = VertexAt(index)) {
        p[0] = x;
        p[1] = y;
        p[2] = z;
    }
}

void TsgPrimitive::SetNormal(int32_t index, float x, float y, float z) {
    // The bit has to be tested: without normals NormalOffset is where the colour or first texture
    // set starts, and the write would land there.
    if (!Has(PF::Normal)) return;
    if (float* n = NormalAt(index)) {
        n[0] = x;
        n[1] = y;
        n[2] = z;
    }
}

void TsgPrimitive::SetTexCoord(int32_t set, int32_t index, float s, float t) {
    if (set < 0 || set > 7 || !Fits(TexCoordOffsets[set], 2)) return;
    if (float* p = VertexAt(index)) {
        p[TexCoordOffsets[set]] = s;
        p[TexCoordOffsets[set] + 1] = t;
    }
}

// Takes over format, counts of vertices and vertex floats. The indexes, KeyTime and paint handler
// of this node stay as they are.
bool TsgPrimitive::Assign(const TsgPrimitive& source) {
    SetFormat(source.Format);
    SetVertexCount(source.VertexCount);
    // The source may hold fewer floats than its count promises, so only the common part is copied.
    const size_t n = std::min(Data.size(), source.Data.size());
    std::copy(source.Data.begin(), source.Data.begin() + static_cast<std::ptrdiff_t>(n), Data.begin());
    return true;
}

//----------------------------------------------------------------------------------------------------------
// Normals

TsgVector TsgPrimitive::FaceNormal(const float* a, const float* b, const float* c) {
    // Crosses the two edges that meet at the middle corner b. Exchanging a and c exchanges the
    // operands of the cross product and turns the normal round, so callers must keep their corner
    // order.
    const TsgVector va{a[0], a[1], a[2]}, vb{b[0], b[1], b[2]}, vc{c[0], c[1], c[2]};
    TsgVector ba, bc, n;
    VectorSub(vb, va, ba);
    VectorSub(vb, vc, bc);
    VectorCross(ba, bc, n);
    VectorNormalize(n, n);
    return n;
}

void TsgPrimitive::ComputeNormals() {
    // Without normals nothing would be stored; skipping also keeps 2-float positions from reading 3 floats.
    if (!Has(PF::Normal) || !Fits(NormalOffset, 3) || Stride < 3) return;
    const int32_t count = UsableVertexCount();
    // Each three vertices in a row form one face. With 7 vertices the faces start at 0 and 3, and
    // vertex 6 keeps the normal it had.
    for (int32_t v = 0; v + 2 < count; v += 3) {
        // The corners go in last to first, the reverse of ComputeIndexedNormals; changing the
        // order would flip the normals.
        const TsgVector n = FaceNormal(VertexAt(v + 2), VertexAt(v + 1), VertexAt(v));
        SetNormalV(v, n);
        SetNormalV(v + 1, n);
        SetNormalV(v + 2, n);
    }
}

void TsgPrimitive::ComputeIndexedNormals() {
    if (!Has(PF::Triangles) || !Has(PF::Normal) || !Fits(NormalOffset, 3) || Stride < 3) return;
    // Indexes is public and loading sets only IndexCount, so the smaller of the two lengths is the
    // one that can be read.
    const int32_t count = static_cast<int32_t>(std::min<size_t>(std::max(IndexCount, 0), Indexes.size()));
    for (int32_t i = 0; i + 2 < count; i += 3) {
        const int32_t k0 = Indexes[i], k1 = Indexes[i + 1], k2 = Indexes[i + 2];
        const float *a = VertexAt(k0), *b = VertexAt(k1), *c = VertexAt(k2);
        if (!a || !b || !c) continue; // a triangle with a corner that does not exist has no normal
        const TsgVector n = FaceNormal(a, b, c);
        // Normals are overwritten, not averaged: a vertex shared by several triangles ends with
        // the normal of the last one that names it.
        SetNormalV(k0, n);
        SetNormalV(k1, n);
        SetNormalV(k2, n);
    }
}

//----------------------------------------------------------------------------------------------------------
// Drawing

bool TsgPrimitive::TriangleMode(unsigned& mode) const {
    if (Has(PF::Triangles))
        mode = GL_TRIANGLES;
    else if (Has(PF::TriangleStrip))
        mode = GL_TRIANGLE_STRIP;
    else if (Has(PF::TriangleFan))
        mode = GL_TRIANGLE_FAN;
    else
        return false;
    return true;
}

bool TsgPrimitive::Action() {
    // Only a node with tag 0 paints; the base class action runs for any tag. The handler's own
    // result is not used, since the return value comes from the error check at the end.
    if (Tag == 0) {
        if (OnPaint)
            OnPaint(*this);
        else
            PaintPlain();
    }
    TsgTree::Action();
    return CheckGLError("TsgPrimitive.Action") == 0;
}

// The choice is made once, from the indexes present now, and replaces whatever handler was set,
// including the static one.
void TsgPrimitive::SelectPaintPath() {
    const size_t indexes = std::min<size_t>(std::max(IndexCount, 0), Indexes.size());
    if (indexes > 0)
        OnPaint = [](TsgPrimitive& node) { return node.PaintVertexArray(); };
    else
        OnPaint = [](TsgPrimitive& node) { return node.PaintPlain(); };
}

TsgPrimitive::TAttributeSizes TsgPrimitive::PlainSizes() const {
    TAttributeSizes sizes;
    sizes.Normal = Has(PF::Normal) && Fits(NormalOffset, 3);
    // With both colour bits set this sends three floats where PaintVertexArray sends four, and for
    // positions the preference between three and four is likewise reversed. With a single bit set
    // the two agree.
    sizes.Color = Has(PF::Color3) && Fits(ColorOffset, 3)   ? 3
                  : Has(PF::Color4) && Fits(ColorOffset, 4) ? 4
                                                            : 0;
    const int32_t tc = TexCoordOffsets[0];
    sizes.TexCoord = Has(PF::TexCoord2(0)) && Fits(tc, 2) ? 2 : Has(PF::TexCoord3(0)) && Fits(tc, 3) ? 3 : 0;
    sizes.Position = Has(PF::Position4) && Fits(0, 4)   ? 4
                     : Has(PF::Position3) && Fits(0, 3) ? 3
                     : Has(PF::Position2) && Fits(0, 2) ? 2
                                                        : 0;
    return sizes;
}

bool TsgPrimitive::PaintPlain() {
    glEnable(GL_COLOR_MATERIAL);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    // One primitive type only: several triangle bits would nest glBegin, none would leave glEnd unmatched.
    unsigned mode = 0;
    if (TriangleMode(mode)) {
        const TAttributeSizes sizes = PlainSizes();
        const int32_t tc = TexCoordOffsets[0];
        const int32_t count = UsableVertexCount();
        glBegin(mode);
        for (int32_t v = 0; v < count; ++v) {
            const float* p = Data.data() + static_cast<size_t>(v) * static_cast<size_t>(Stride);
            if (sizes.Normal) glNormal3fv(p + NormalOffset);
            if (sizes.Color == 3)
                glColor3fv(p + ColorOffset);
            else if (sizes.Color == 4)
                glColor4fv(p + ColorOffset);
            if (sizes.TexCoord == 2)
                glTexCoord2fv(p + tc);
            else if (sizes.TexCoord == 3)
                glTexCoord3fv(p + tc);
            // The position must come last: glVertex emits the vertex with the normal, colour and
            // texture coordinate current at that moment.
            if (sizes.Position == 4)
                glVertex4fv(p);
            else if (sizes.Position == 3)
                glVertex3fv(p);
            else if (sizes.Position == 2)
                glVertex2fv(p);
        }
        glEnd();
    }
    // OpenGL errors may not be queried between glBegin and glEnd, so the check waits until the
    // pair is closed.
    return CheckGLError("TsgPrimitive.PaintPlain") == 0;
}

// The pointer calls record the buffer bound to GL_ARRAY_BUFFER, so the caller must bind or unbind
// before calling. With a stride of 8 floats and base 0, vertices are 32 bytes apart, a normal at
// offset 3 starts at byte 12 and a texture coordinate at offset 6 at byte 24.
void TsgPrimitive::PointArrays(const TAttributeSizes& sizes, uintptr_t base) {
    const GLsizei byteStride = Stride * 4;
    const auto at = [base](int32_t offset) {
        return reinterpret_cast<const void*>(base + static_cast<uintptr_t>(offset) * 4);
    };
    glEnableClientState(GL_VERTEX_ARRAY);
    if (sizes.Position) glVertexPointer(sizes.Position, GL_FLOAT, byteStride, at(0));
    CheckGLError("TsgPrimitive.PointArrays");

    // Arrays this node does not have are switched off, so that no array left on by another node is read
    // with this node's vertices.
    if (sizes.TexCoord) {
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(sizes.TexCoord, GL_FLOAT, byteStride, at(TexCoordOffsets[0]));
    } else {
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    if (sizes.Normal) {
        glEnableClientState(GL_NORMAL_ARRAY);
        glNormalPointer(GL_FLOAT, byteStride, at(NormalOffset));
    } else {
        glDisableClientState(GL_NORMAL_ARRAY);
    }
    if (sizes.Color) {
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(sizes.Color, GL_FLOAT, byteStride, at(ColorOffset));
    } else {
        glDisableClientState(GL_COLOR_ARRAY);
    }
}

bool TsgPrimitive::PaintVertexArray() {
    TAttributeSizes sizes;
    sizes.Position = Has(PF::Position3) && Fits(0, 3)   ? 3
                     : Has(PF::Position4) && Fits(0, 4) ? 4
                     : Has(PF::Position2) && Fits(0, 2) ? 2
                                                        : 0;
    const int32_t tc = TexCoordOffsets[0];
    sizes.TexCoord = Has(PF::TexCoord2(0)) && Fits(tc, 2) ? 2 : Has(PF::TexCoord3(0)) && Fits(tc, 3) ? 3 : 0;
    sizes.Normal = Has(PF::Normal) && Fits(NormalOffset, 3);
    sizes.Color = Has(PF::Color4) && Fits(ColorOffset, 4)   ? 4
                  : Has(PF::Color3) && Fits(ColorOffset, 3) ? 3
                                                            : 0;
    // Passing addresses requires that no array buffer is bound; PaintStatic unbinds its own before
    // it returns, which keeps this true.
    PointArrays(sizes, reinterpret_cast<uintptr_t>(Data.data()));
    if (sizes.Color) glEnable(GL_COLOR_MATERIAL);
    const int pos = sizes.Position;

    unsigned mode = 0;
    if (pos && TriangleMode(mode)) {
        // Only indexes that exist and name an existing vertex are drawn. For a triangle list a bad corner
        // drops its whole triangle so the others keep their corners together.
        const size_t count = std::min<size_t>(std::max(IndexCount, 0), Indexes.size());
        const int32_t vertices = UsableVertexCount();
        const auto bad = [vertices](int32_t k) { return k < 0 || k >= vertices; };
        const bool allGood =
            std::none_of(Indexes.begin(), Indexes.begin() + static_cast<std::ptrdiff_t>(count), bad);
        // When all indexes pass, none is negative, so the signed list has the same bits as an
        // unsigned one and is drawn without a copy.
        const void* indexes = Indexes.data();
        size_t drawCount = count;
        if (!allGood) {
            DrawIndexes.clear();
            if (mode == GL_TRIANGLES) {
                // With 4 vertices, the indexes 0 1 2 2 1 7 lose their second triangle because of
                // the 7, and 3 indexes are drawn. A trailing group of fewer than three is left
                // out.
                for (size_t i = 0; i + 2 < count; i += 3) {
                    if (bad(Indexes[i]) || bad(Indexes[i + 1]) || bad(Indexes[i + 2])) continue;
                    for (size_t j = i; j < i + 3; ++j)
                        DrawIndexes.push_back(static_cast<uint32_t>(Indexes[j]));
                }
            } else {
                // Strips and fans have no separate triangles to drop, so only the bad index goes
                // and the rest close up.
                for (size_t i = 0; i < count; ++i)
                    if (!bad(Indexes[i])) DrawIndexes.push_back(static_cast<uint32_t>(Indexes[i]));
            }
            indexes = DrawIndexes.data();
            drawCount = DrawIndexes.size();
        }
        if (drawCount > 0) glDrawElements(mode, static_cast<GLsizei>(drawCount), GL_UNSIGNED_INT, indexes);
    }
    return CheckGLError("TsgPrimitive.PaintVertexArray") == 0;
}

void TsgPrimitive::SelectStaticPaintPath() {
    OnPaint = [](TsgPrimitive& node) { return node.PaintStatic(); };
}

bool TsgPrimitive::PaintStatic() {
    glEnable(GL_COLOR_MATERIAL);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    unsigned mode = 0;
    const TAttributeSizes sizes = PlainSizes();
    const int32_t count = UsableVertexCount();
    // Leaves before the context is recorded, so a node that is still empty gets its buffer at the
    // first paint that has vertices.
    if (!TriangleMode(mode) || sizes.Position == 0 || count == 0)
        return CheckGLError("TsgPrimitive.PaintStatic") == 0;
    // The buffer is made in the context current at the first paint, and again in any later one.
    const uint64_t context = CurrentGLContextId();
    // The context is recorded even if no buffer results, so a failed attempt is not repeated at
    // every paint. The old name is forgotten, not deleted, because it belongs to another context.
    if (context != StaticContext) {
        StaticContext = context;
        StaticBuffer = 0;
        if (GLCaps.VertexBuffers && context != 0) {
            GLuint buffer = 0;
            glGenBuffers(1, &buffer);
            glBindBuffer(GL_ARRAY_BUFFER, buffer);
            // The cast on the first factor makes the whole product use the pointer-sized type.
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(count) * Stride * 4, Data.data(), GL_STATIC_DRAW);
            glBindBuffer(GL_ARRAY_BUFFER, 0);
            // A buffer the driver could not fill is given up: the vertices are sent from Data instead.
            if (CheckGLError("TsgPrimitive.PaintStatic") == 0) {
                StaticBuffer = buffer;
                StaticCount = count;
            } else {
                glDeleteBuffers(1, &buffer);
            }
        }
    }
    // The push and pop bracket the array changes made by PointArrays, so the client arrays return
    // to their earlier state.
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    if (StaticBuffer) {
        glBindBuffer(GL_ARRAY_BUFFER, StaticBuffer);
        PointArrays(sizes, 0);
        // Data may have changed length since the upload; the smaller count keeps the draw inside
        // the buffer.
        glDrawArrays(mode, 0, std::min(count, StaticCount));
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    } else {
        PointArrays(sizes, reinterpret_cast<uintptr_t>(Data.data()));
        glDrawArrays(mode, 0, count);
    }
    glPopClientAttrib();
    return CheckGLError("TsgPrimitive.PaintStatic") == 0;
}

//----------------------------------------------------------------------------------------------------------
// Stored form

void TsgPrimitive::LoadFromStream(TStream& stream, bool withHeader) {
    if (withHeader) ReadChunkHeader(stream); // not examined
    Stride = ReadInt32LE(stream);
    VertexCount = ReadInt32LE(stream);
    IndexCount = ReadInt32LE(stream);
    Format = ReadUInt32LE(stream);
    KeyTime = ReadUInt32LE(stream);
    // Must precede the size arithmetic, where a negative count would give a negative product and
    // pass the upper limit.
    if (IndexCount < 0 || VertexCount < 0) throw StoredGeometryError(stream, "negative count");
    SetFormat(Format); // the stored stride is not trusted
    // Same limit as in CheckedFloatCount, tested first so that the error is built from the stream.
    // At a stride of 8 floats, 67108863 vertices pass and 67108864 do not.
    if (int64_t(VertexCount) * Stride * 4 > std::numeric_limits<int32_t>::max())
        throw StoredGeometryError(stream, "size overflow");
    const size_t floats = CheckedFloatCount(VertexCount, Stride);
    // Refuse before allocating: a count the stream cannot back would only end in a short read.
    const int64_t size = stream.GetSize();
    const int64_t left = size - stream.GetPosition();
    if (left < 0 || static_cast<uint64_t>(left) < floats * 4)
        throw EDemoError::StreamReadError(stream.GetName(), size);
    // No index list is stored, so IndexCount comes back without one and the painters clamp to the
    // size of Indexes.
    SetVertexCount(VertexCount);
    stream.ReadBuffer(Data.data(), floats * 4);
    if (!HostIsLittleEndian()) SwapFloatBytes(Data.data(), floats);
}

bool TsgPrimitive::SaveToStream(TStream& stream, bool withHeader) {
    TMasterChuncer chuncer(withHeader ? &stream : nullptr);
    // The chunk has to be opened before the first field and closed after the last float, so that
    // it encloses the whole body.
    chuncer.BeginChunk(2, 3, 0);
    WriteInt32LE(stream, Stride);
    WriteInt32LE(stream, VertexCount);
    WriteInt32LE(stream, IndexCount);
    WriteUInt32LE(stream, Format);
    WriteUInt32LE(stream, KeyTime);
    // Exactly the floats the counts promise: any Data missing after a format change is written as zeros.
    const size_t floats = CheckedFloatCount(VertexCount, Stride);
    std::vector<float> out(floats, 0.0f);
    std::copy_n(Data.begin(), std::min(floats, Data.size()), out.begin());
    // The swap works on the copy, so Data stays in host order and the node can still be drawn.
    if (!HostIsLittleEndian()) SwapFloatBytes(out.data(), floats);
    stream.WriteBuffer(out.data(), floats * 4);
    chuncer.EndChunk();
    return true;
}
