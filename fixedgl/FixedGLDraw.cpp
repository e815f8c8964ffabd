// Immediate mode and client arrays: vertices are gathered on the CPU, assembled into triangles, lines or
// points, and streamed to ES in one buffer per batch.
#include "fixedgl/FixedGLState.h"

#include <cmath>
#include <cstring>

//----------------------------------------------------------------------------------------------------------
// [SECTION] Immediate mode

bool FglIsPrimitiveMode(GLenum mode) {
    // GLenum is unsigned and GL numbers the ten modes without a gap, so one upper bound is the
    // whole test.
    return mode <= GL_POLYGON; // GL_POINTS (0) to GL_POLYGON (9)
}

namespace {

// Copies the current colour, normal and every unit's coordinates beside the position, so a glColor
// or glTexCoord between two vertices affects the later one and leaves the earlier one as it was.
void EmitCurrent(float x, float y, float z, float w) {
    TFglVertex v;
    v.Position[0] = x, v.Position[1] = y, v.Position[2] = z, v.Position[3] = w;
    std::memcpy(v.Color, Fgl.A.Color, sizeof v.Color);
    std::memcpy(v.Normal, Fgl.A.Normal, sizeof v.Normal);
    std::memcpy(v.TexCoord, Fgl.A.TexCoord, sizeof v.TexCoord);
    Fgl.Primitive.push_back(v);
}

// All glVertex forms end here with their missing components already filled in.
void Vertex(float x, float y, float z, float w) {
    if (!Fgl.InBegin) {
        // Outside glBegin/glEnd a vertex has no effect.
        return;
    }
    EmitCurrent(x, y, z, w);
}

// glTexCoord always sets unit 0's coordinates, whatever unit is active.
void SetTexCoord(float s, float t, float r, float q) {
    float* tc = Fgl.A.TexCoord[0];
    tc[0] = s, tc[1] = t, tc[2] = r, tc[3] = q;
}

} // namespace

// A rejected call returns before touching anything, so a glBegin inside an open primitive leaves
// that primitive's mode and vertices as they were.
void fgl_glBegin(GLenum mode) {
    if (Fgl.InBegin) {
        FglSetError(GL_INVALID_OPERATION);
        return;
    }
    if (!FglIsPrimitiveMode(mode)) {
        FglSetError(GL_INVALID_ENUM);
        return;
    }
    Fgl.InBegin = true;
    Fgl.BeginMode = mode;
    // Drops the vertices of the previous pair, which glEnd leaves in place; the vector keeps its
    // capacity for reuse.
    Fgl.Primitive.clear();
}

// Hands the whole primitive over at once. Line width, smoothing and the enabled textures are
// therefore read here, after the last vertex, and not at glBegin.
void fgl_glEnd(void) {
    if (!Fgl.InBegin) {
        FglSetError(GL_INVALID_OPERATION);
        return;
    }
    Fgl.InBegin = false;
    FglAssemble(Fgl.BeginMode, Fgl.Primitive.data(), static_cast<int>(Fgl.Primitive.size()));
}

void fgl_glVertex2f(GLfloat x, GLfloat y) {
    Vertex(x, y, 0.0f, 1.0f);
}
void fgl_glVertex2fv(const GLfloat* v) {
    Vertex(v[0], v[1], 0.0f, 1.0f);
}
void fgl_glVertex3f(GLfloat x, GLfloat y, GLfloat z) {
    Vertex(x, y, z, 1.0f);
}
void fgl_glVertex3fv(const GLfloat* v) {
    Vertex(v[0], v[1], v[2], 1.0f);
}
void fgl_glVertex4fv(const GLfloat* v) {
    Vertex(v[0], v[1], v[2], v[3]);
}

void fgl_glColor3f(GLfloat r, GLfloat g, GLfloat b) {
    // The three-component form sets alpha to 1 as GL requires; it does not keep the earlier alpha.
    // The colour is stored before FglTrackMaterial runs, so that call finds the new value in the
    // state.
    Fgl.A.Color[0] = r, Fgl.A.Color[1] = g, Fgl.A.Color[2] = b, Fgl.A.Color[3] = 1.0f;
    FglTrackMaterial();
}
void fgl_glColor3fv(const GLfloat* v) {
    fgl_glColor3f(v[0], v[1], v[2]);
}
void fgl_glColor4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a) {
    Fgl.A.Color[0] = r, Fgl.A.Color[1] = g, Fgl.A.Color[2] = b, Fgl.A.Color[3] = a;
    FglTrackMaterial();
}
void fgl_glColor4fv(const GLfloat* v) {
    fgl_glColor4f(v[0], v[1], v[2], v[3]);
}
void fgl_glNormal3fv(const GLfloat* v) {
    // Stored as given: no scaling to unit length happens here.
    Fgl.A.Normal[0] = v[0], Fgl.A.Normal[1] = v[1], Fgl.A.Normal[2] = v[2];
}
void fgl_glTexCoord2f(GLfloat s, GLfloat t) {
    SetTexCoord(s, t, 0.0f, 1.0f);
}
void fgl_glTexCoord2fv(const GLfloat* v) {
    SetTexCoord(v[0], v[1], 0.0f, 1.0f);
}
void fgl_glTexCoord3fv(const GLfloat* v) {
    SetTexCoord(v[0], v[1], v[2], 1.0f);
}

//----------------------------------------------------------------------------------------------------------
// [SECTION] Client arrays

namespace {

// Gives the array's record inside Fgl.C, so callers change the live client state. There is one
// coordinate array, whatever unit is active; nullptr marks an array the layer does not cover,
// which the callers log.
TFglArray* ClientArray(GLenum array) {
    switch (array) {
    case GL_VERTEX_ARRAY:
        return &Fgl.C.Vertex;
    case GL_COLOR_ARRAY:
        return &Fgl.C.Color;
    case GL_NORMAL_ARRAY:
        return &Fgl.C.Normal;
    case GL_TEXTURE_COORD_ARRAY:
        return &Fgl.C.TexCoord;
    default:
        return nullptr;
    }
}

// Checks everything before writing, so a rejected call leaves the array's earlier description in
// force. The Enabled flag is not touched.
void SetPointer(const char* call, TFglArray& array, GLint size, GLenum type, GLsizei stride,
                const void* pointer, bool bytesAllowed) {
    if (stride < 0 || size < 1 || size > 4) {
        FglSetError(GL_INVALID_VALUE);
        return;
    }
    // Floats are accepted for every array, unsigned bytes only where the caller allows them, which
    // is for colours.
    if (type != GL_FLOAT && !(bytesAllowed && type == GL_UNSIGNED_BYTE)) {
        FglUncovered(call, "type", type);
        return;
    }
    array.Size = size, array.Type = type, array.Stride = stride, array.Pointer = pointer;
    // The buffer bound now is remembered with the pointer, as in GL: binding another one later
    // does not redirect this array.
    array.Buffer = Fgl.C.ArrayBuffer;
}

// Reads element `index` of an array into `out` (up to 4 floats); missing components keep their value, and
// so do all of them past the end of the array's buffer.
void Fetch(const TFglArray& array, int index, float* out) {
    // Bytes one element occupies: 12 for three floats, 4 for a colour of four bytes.
    const int elementBytes = array.Size * (array.Type == GL_FLOAT ? 4 : 1);
    // A stride of 0 means tightly packed. With three floats and stride 0, element 2 starts 24
    // bytes after the pointer; with stride 32 it starts 64 bytes after it.
    const size_t stride =
        array.Stride ? static_cast<size_t>(array.Stride) : static_cast<size_t>(elementBytes);
    // Kept as an integer because the pointer has two meanings: an address in client memory, or,
    // when a buffer was bound, an offset into that buffer.
    const size_t at = reinterpret_cast<uintptr_t>(array.Pointer) + stride * static_cast<size_t>(index);
    const uint8_t* p = reinterpret_cast<const uint8_t*>(at);
    // The whole element must fit: in a buffer of 24 bytes, a 12-byte element at 12 is read and one
    // at 16 is not. Client memory has no known length, so there the caller answers for the range.
    if (array.Buffer) {
        auto found = Fgl.Buffers.find(array.Buffer);
        if (found == Fgl.Buffers.end() || at + static_cast<size_t>(elementBytes) > found->second.Data.size())
            return;
        p = found->second.Data.data() + at;
    }
    if (array.Type == GL_FLOAT) {
        std::memcpy(out, p, static_cast<size_t>(array.Size) * 4);
    } else {
        // Maps 0..255 to 0..1, so 51 becomes 0.2 and 255 exactly 1.
        for (int i = 0; i < array.Size; ++i)
            out[i] = p[i] / 255.0f;
    }
}

// Builds one vertex in layers: defaults or current values first, then whatever the enabled arrays
// supply. Fetch relies on this, since it leaves components it does not read untouched.
void Gather(int index, TFglVertex& v) {
    const TFglClient& c = Fgl.C;
    // A two-component array thus gives z = 0 and w = 1.
    v.Position[0] = v.Position[1] = v.Position[2] = 0.0f, v.Position[3] = 1.0f;
    Fetch(c.Vertex, index, v.Position);
    std::memcpy(v.Color, Fgl.A.Color, sizeof v.Color);
    if (c.Color.Enabled) {
        // A three-component colour array must give alpha 1, not the current colour's alpha copied
        // just above.
        v.Color[3] = 1.0f;
        Fetch(c.Color, index, v.Color);
    }
    std::memcpy(v.Normal, Fgl.A.Normal, sizeof v.Normal);
    if (c.Normal.Enabled) {
        // Works on a copy so that the size is three here whatever the record holds, without
        // changing the client state.
        TFglArray normal = c.Normal;
        normal.Size = 3;
        Fetch(normal, index, v.Normal);
    }
    std::memcpy(v.TexCoord, Fgl.A.TexCoord, sizeof v.TexCoord);
    if (c.TexCoord.Enabled) {
        // The array feeds unit 0; the other units keep their current coordinates. Two-component
        // arrays get r = 0 and q = 1.
        v.TexCoord[0][0] = v.TexCoord[0][1] = v.TexCoord[0][2] = 0.0f, v.TexCoord[0][3] = 1.0f;
        Fetch(c.TexCoord, index, v.TexCoord[0]);
    }
}

// A draw call's checks in GL's order, each an error that draws nothing: a bad enum, a bad value, a call
// between glBegin and glEnd. True when there is something to draw.
bool ReadyToDraw(bool enumsValid, bool valuesValid) {
    if (!enumsValid) {
        FglSetError(GL_INVALID_ENUM);
        return false;
    }
    if (!valuesValid) {
        FglSetError(GL_INVALID_VALUE);
        return false;
    }
    if (Fgl.InBegin) {
        FglSetError(GL_INVALID_OPERATION);
        return false;
    }
    // Without an enabled vertex array nothing is drawn, and no error is raised.
    return Fgl.C.Vertex.Enabled && !Fgl.RasterizerDiscard;
}

} // namespace

void fgl_glEnableClientState(GLenum array) {
    if (TFglArray* a = ClientArray(array))
        a->Enabled = true;
    else
        FglUncovered("glEnableClientState", "array", array);
}

void fgl_glDisableClientState(GLenum array) {
    if (TFglArray* a = ClientArray(array))
        a->Enabled = false;
    else
        FglUncovered("glDisableClientState", "array", array);
}

void fgl_glVertexPointer(GLint size, GLenum type, GLsizei stride, const GLvoid* pointer) {
    SetPointer("glVertexPointer", Fgl.C.Vertex, size, type, stride, pointer, false);
}
void fgl_glColorPointer(GLint size, GLenum type, GLsizei stride, const GLvoid* pointer) {
    SetPointer("glColorPointer", Fgl.C.Color, size, type, stride, pointer, true);
}
void fgl_glNormalPointer(GLenum type, GLsizei stride, const GLvoid* pointer) {
    SetPointer("glNormalPointer", Fgl.C.Normal, 3, type, stride, pointer, false);
}
void fgl_glTexCoordPointer(GLint size, GLenum type, GLsizei stride, const GLvoid* pointer) {
    SetPointer("glTexCoordPointer", Fgl.C.TexCoord, size, type, stride, pointer, false);
}

void fgl_glDrawArrays(GLenum mode, GLint first, GLsizei count) {
    if (!ReadyToDraw(FglIsPrimitiveMode(mode), count >= 0 && first >= 0)) return;
    // True means the draw has been dealt with from the buffer, so the vertices need no gathering
    // here.
    if (FglDrawFromBuffer(mode, first, count)) return;
    // The scratch vector is shared by both array calls and keeps its capacity. Gather rewrites
    // position, colour, normal and coordinates, so nothing of an earlier draw shows through.
    Fgl.Gathered.resize(static_cast<size_t>(count));
    for (GLsizei i = 0; i < count; ++i)
        Gather(first + i, Fgl.Gathered[static_cast<size_t>(i)]);
    FglAssemble(mode, Fgl.Gathered.data(), count);
}

void fgl_glDrawElements(GLenum mode, GLsizei count, GLenum type, const GLvoid* indices) {
    const bool indexType = type == GL_UNSIGNED_BYTE || type == GL_UNSIGNED_SHORT || type == GL_UNSIGNED_INT;
    if (!ReadyToDraw(FglIsPrimitiveMode(mode) && indexType, count >= 0)) return;
    // Indices are resolved on the CPU: each one yields a full vertex, and an index used twice is
    // gathered twice. Assembly then sees a plain sequence, as from glBegin/glEnd.
    Fgl.Gathered.resize(static_cast<size_t>(count));
    for (GLsizei i = 0; i < count; ++i) {
        int index = 0;
        if (type == GL_UNSIGNED_BYTE)
            index = static_cast<const GLubyte*>(indices)[i];
        else if (type == GL_UNSIGNED_SHORT)
            index = static_cast<const GLushort*>(indices)[i];
        else
            index = static_cast<int>(static_cast<const GLuint*>(indices)[i]);
        Gather(index, Fgl.Gathered[static_cast<size_t>(i)]);
    }
    FglAssemble(mode, Fgl.Gathered.data(), count);
}

//----------------------------------------------------------------------------------------------------------
// [SECTION] Assembly

namespace {

// The floats per vertex of what the layout holds.
TFglLayout Sized(TFglLayout layout) {
    // Position and colour take 4 floats each. A wide line's corner holds both ends plus its side
    // and end: with one textured unit that is (8 + 4) * 2 + 2 = 26 floats.
    layout.Floats = 8 + (layout.Normal ? 3 : 0);
    for (int u = 0; u < kFglUnits; ++u)
        if (layout.Tex[u]) layout.Floats += 4;
    if (layout.Line) layout.Floats = layout.Floats * 2 + 2;
    return layout;
}

} // namespace

// The same layout seen from a variant's key, where FglLayoutFor derives it from the current state.
// Both go through Sized, so equal flags give equal vertex sizes.
TFglLayout FglLayoutOf(const TFglVariant& variant) {
    TFglLayout layout;
    for (int u = 0; u < kFglUnits; ++u)
        layout.Tex[u] = variant.Units[u].On != 0;
    layout.Normal = variant.Normal != 0;
    layout.Line = variant.Class == fpcWideLines;
    return Sized(layout);
}

// Holds only what the current state needs, to keep the streamed vertices small.
TFglLayout FglLayoutFor(TFglPrimClass primClass) {
    TFglLayout layout;
    bool sphere = false;
    for (int u = 0; u < kFglUnits; ++u) {
        layout.Tex[u] = FglUnitTexture(u) != nullptr;
        // A unit without a usable texture sends no coordinates, and its generation modes do not
        // matter.
        if (!layout.Tex[u]) continue;
        for (int c = 0; c < 2; ++c)
            sphere = sphere || (Fgl.A.Units[u].Gen[c].Enabled && Fgl.A.Units[u].Gen[c].Mode == GL_SPHERE_MAP);
    }
    // Sphere mapping reflects the view direction about the normal, so it needs normals even with
    // lighting off.
    layout.Normal = Fgl.A.Lighting || sphere;
    layout.Line = primClass == fpcWideLines;
    return Sized(layout);
}

// Gives nullptr when the unit is off, its binding has no record or its texture is incomplete; GL
// treats an incomplete texture as if texturing were off.
const TFglTexture* FglUnitTexture(int u) {
    const TFglUnit& unit = Fgl.A.Units[u];
    if (!unit.Enabled2D) return nullptr;
    auto it = Fgl.Textures.find(unit.Binding);
    return it != Fgl.Textures.end() && it->second.Complete() ? &it->second : nullptr;
}

namespace {

// The order and the float counts must match Sized. The vertex is not counted here because a wide
// line's corner calls this twice for a single vertex.
void Put(const TFglLayout& layout, const TFglVertex& v) {
    std::vector<float>& out = Fgl.Pending.Data;
    out.insert(out.end(), v.Position, v.Position + 4);
    out.insert(out.end(), v.Color, v.Color + 4);
    if (layout.Normal) out.insert(out.end(), v.Normal, v.Normal + 3);
    for (int u = 0; u < kFglUnits; ++u)
        if (layout.Tex[u]) out.insert(out.end(), v.TexCoord[u], v.TexCoord[u] + 4);
}

void Emit(const TFglLayout& layout, const TFglVertex& v) {
    Put(layout, v);
    ++Fgl.Pending.Vertices;
}

void Triangle(const TFglLayout& layout, const TFglVertex* v, int a, int b, int c) {
    Emit(layout, v[a]);
    Emit(layout, v[b]);
    Emit(layout, v[c]);
}

// The corners of a line's quad, (side, end) each: two triangles from end 0 to end 1, the plain form's six
// corners, or the indexed form's first four and kQuadIndices.
const float kCorners[6][2] = {{-1, 0}, {1, 0}, {-1, 1}, {-1, 1}, {1, 0}, {1, 1}};
const float kIndexedCorners[4][2] = {{-1, 0}, {1, 0}, {-1, 1}, {1, 1}};
// Taken through these indices, the four corners give the six of kCorners in the same order, so
// both forms draw the same triangles.
const uint32_t kQuadIndices[6] = {0, 1, 2, 2, 1, 3};

void Segment(const TFglLayout& layout, const TFglVertex* v, int a, int b) {
    if (!layout.Line) {
        Emit(layout, v[a]);
        Emit(layout, v[b]);
        return;
    }
    // Every corner holds both ends; the vertex shader places it.
    const bool indexed = Fgl.LineForm == fglLinesIndexed;
    const float(*corners)[2] = indexed ? kIndexedCorners : kCorners;
    const int count = indexed ? 4 : 6;
    // Must come before the corners are added, as the count is still the index of this segment's
    // first corner. With 4 vertices pending, the indices are 4, 5, 6, 6, 5, 7.
    if (indexed)
        for (uint32_t index : kQuadIndices)
            Fgl.Pending.Indices.push_back(static_cast<uint32_t>(Fgl.Pending.Vertices) + index);
    for (int i = 0; i < count; ++i) {
        Put(layout, v[a]);
        Put(layout, v[b]);
        Fgl.Pending.Data.insert(Fgl.Pending.Data.end(), corners[i], corners[i] + 2);
        ++Fgl.Pending.Vertices;
    }
}

} // namespace

// Turns one primitive into separate triangles, segments or points, so that several primitives can
// share a batch. Vertices left over at the end, too few for another shape, are dropped.
void FglAssemble(GLenum mode, const TFglVertex* v, int n) {
    if (Fgl.RasterizerDiscard || n <= 0) return;
    TFglPrimClass primClass = fpcTriangles;
    if (mode == GL_POINTS) {
        primClass = fpcPoints;
    } else if (mode == GL_LINES || mode == GL_LINE_STRIP || mode == GL_LINE_LOOP) {
        // The width is rounded first: 1.4 stays a thin line, 1.5 counts as 2 and becomes quads.
        // Smooth lines become quads at any width.
        const bool wide = std::lround(Fgl.A.LineWidth) > 1;
        primClass = Fgl.A.LineSmooth || wide ? fpcWideLines : fpcLines;
    }
    // A batch has one class. The flush must come before the new class is stored, because
    // FglApplyDrawState reads the pending class for the old batch.
    if (Fgl.Pending.Vertices && Fgl.Pending.Class != primClass) FglFlush();
    Fgl.Pending.Class = primClass;
    const TFglLayout layout = FglLayoutFor(primClass);
    switch (mode) {
    case GL_POINTS:
        for (int i = 0; i < n; ++i)
            Emit(layout, v[i]);
        break;
    case GL_LINES:
        for (int i = 0; i + 1 < n; i += 2)
            Segment(layout, v, i, i + 1);
        break;
    case GL_LINE_STRIP:
    case GL_LINE_LOOP:
        for (int i = 0; i + 1 < n; ++i)
            Segment(layout, v, i, i + 1);
        // With two vertices the closing segment would only retrace the first, so it is left out.
        if (mode == GL_LINE_LOOP && n > 2) Segment(layout, v, n - 1, 0);
        break;
    case GL_TRIANGLES:
        for (int i = 0; i + 2 < n; i += 3)
            Triangle(layout, v, i, i + 1, i + 2);
        break;
    case GL_TRIANGLE_STRIP:
        // Odd triangles swap their first two corners to keep the strip's winding.
        for (int i = 0; i + 2 < n; ++i)
            if (i % 2 == 0)
                Triangle(layout, v, i, i + 1, i + 2);
            else
                Triangle(layout, v, i + 1, i, i + 2);
        break;
    case GL_TRIANGLE_FAN:
    case GL_POLYGON:
        // Every triangle shares vertex 0: five vertices give (0,1,2), (0,2,3) and (0,3,4).
        for (int i = 1; i + 1 < n; ++i)
            Triangle(layout, v, 0, i, i + 1);
        break;
    case GL_QUADS:
        // Split as the reference rasteriser splits them (it shows where colours differ along a quad).
        for (int i = 0; i + 3 < n; i += 4) {
            Triangle(layout, v, i, i + 1, i + 2);
            Triangle(layout, v, i, i + 2, i + 3);
        }
        break;
    case GL_QUAD_STRIP:
        for (int i = 0; i + 3 < n; i += 2) {
            // The quad's outline runs 0, 1, 3, 2, since strip vertices come in pairs. It is cut
            // from 0 to 3 into (2,0,3) and (0,1,3), which wind the same way.
            Triangle(layout, v, i + 2, i, i + 3);
            Triangle(layout, v, i, i + 1, i + 3);
        }
        break;
    default:
        break;
    }
}

//----------------------------------------------------------------------------------------------------------
// [SECTION] ES state and the draw

namespace {

// Calls ES only when the value differs from the cached one, and updates the cache with it;
// changing such a switch elsewhere would leave the cache stale.
void SetEnable(GLenum cap, bool on, bool& cached, bool force) {
    if (!force && cached == on) return;
    cached = on;
    if (on)
        Fgl.Es.Enable(cap);
    else
        Fgl.Es.Disable(cap);
}

// Sets what a clear obeys; `force` sets it whatever the cache holds.
void ApplyClear(bool force) {
    TFglEsCache& c = Fgl.Cache;
    const TFglAttribs& a = Fgl.A;
    SetEnable(GL_SCISSOR_TEST, a.ScissorTest, c.ScissorTest, force);
    if (force || std::memcmp(c.Scissor, a.Scissor, sizeof c.Scissor) != 0) {
        std::memcpy(c.Scissor, a.Scissor, sizeof c.Scissor);
        Fgl.Es.Scissor(a.Scissor[0], a.Scissor[1], a.Scissor[2], a.Scissor[3]);
    }
    if (force || std::memcmp(c.ColorMask, a.ColorMask, sizeof c.ColorMask) != 0) {
        std::memcpy(c.ColorMask, a.ColorMask, sizeof c.ColorMask);
        Fgl.Es.ColorMask(a.ColorMask[0], a.ColorMask[1], a.ColorMask[2], a.ColorMask[3]);
    }
    if (force || c.DepthMask != a.DepthMask) {
        c.DepthMask = a.DepthMask;
        Fgl.Es.DepthMask(a.DepthMask);
    }
    // This switch lives outside the attribute record, but a clear obeys it too.
    SetEnable(GL_RASTERIZER_DISCARD, Fgl.RasterizerDiscard, c.Discard, force);
    if (force || std::memcmp(c.ClearColor, a.ClearColor, sizeof c.ClearColor) != 0) {
        std::memcpy(c.ClearColor, a.ClearColor, sizeof c.ClearColor);
        Fgl.Es.ClearColor(a.ClearColor[0], a.ClearColor[1], a.ClearColor[2], a.ClearColor[3]);
    }
    if (force || c.ClearDepth != a.ClearDepth) {
        c.ClearDepth = a.ClearDepth;
        Fgl.Es.ClearDepthf(a.ClearDepth);
    }
}

void ApplyDraw(TFglPrimClass primClass, bool force) {
    // Scissor box, write masks and discard bind draws as well as clears.
    ApplyClear(force);
    TFglEsCache& c = Fgl.Cache;
    const TFglAttribs& a = Fgl.A;
    SetEnable(GL_BLEND, a.Blend, c.Blend, force);
    SetEnable(GL_DEPTH_TEST, a.DepthTest, c.DepthTest, force);
    // Lines and points are never culled; their quads have no meaningful winding.
    SetEnable(GL_CULL_FACE, a.CullFace && primClass == fpcTriangles, c.CullFace, force);
    if (force || c.BlendSrc != a.BlendSrc || c.BlendDst != a.BlendDst) {
        c.BlendSrc = a.BlendSrc, c.BlendDst = a.BlendDst;
        Fgl.Es.BlendFunc(a.BlendSrc, a.BlendDst);
    }
    if (force || c.DepthFunc != a.DepthFunc) {
        c.DepthFunc = a.DepthFunc;
        Fgl.Es.DepthFunc(a.DepthFunc);
    }
    if (force || c.CullMode != a.CullMode) {
        c.CullMode = a.CullMode;
        Fgl.Es.CullFace(a.CullMode);
    }
    if (force || c.FrontFace != a.FrontFace) {
        c.FrontFace = a.FrontFace;
        Fgl.Es.FrontFace(a.FrontFace);
    }
    if (force || std::memcmp(c.Viewport, a.Viewport, sizeof c.Viewport) != 0) {
        std::memcpy(c.Viewport, a.Viewport, sizeof c.Viewport);
        Fgl.Es.Viewport(a.Viewport[0], a.Viewport[1], a.Viewport[2], a.Viewport[3]);
    }
    if (force || std::memcmp(c.DepthRange, a.DepthRange, sizeof c.DepthRange) != 0) {
        std::memcpy(c.DepthRange, a.DepthRange, sizeof c.DepthRange);
        Fgl.Es.DepthRangef(a.DepthRange[0], a.DepthRange[1]);
    }
}

} // namespace

// Brings cache and context into step: a fresh cache says nothing about what ES holds, so every
// value is sent regardless. Later calls can then trust the comparison.
void FglResetEsState() {
    Fgl.Cache = TFglEsCache();
    ApplyDraw(fpcTriangles, true);
    // ES starts with dithering on, which could alter the colours written. Neither this switch nor
    // the stencil test is cached, so both are set here directly.
    Fgl.Es.Disable(GL_DITHER);
    Fgl.Es.Disable(GL_STENCIL_TEST);
}

void FglApplyClearState() {
    ApplyClear(false);
}

void FglApplyDrawState() {
    // Culling depends on the pending batch's class, so this must run while that batch is still the
    // pending one.
    ApplyDraw(Fgl.Pending.Class, false);
}
