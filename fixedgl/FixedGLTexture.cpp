// Textures, their environment and coordinate generation, and pixels in and out: uploads, copies,
// read-back into memory or pack buffers.
#include "fixedgl/FixedGLState.h"

#include <cmath>
#include <cstring>

//----------------------------------------------------------------------------------------------------------
// [SECTION] Formats and client pixel layout

int FglComponents(GLenum format) {
    switch (format) {
    case GL_ALPHA:
    case GL_LUMINANCE:
        return 1;
    case GL_LUMINANCE_ALPHA:
        return 2;
    case GL_RGB:
    case GL_BGR:
        return 3;
    case GL_RGBA:
    case GL_BGRA:
        return 4;
    default:
        // Zero stands for a format the layer does not cover, so a caller must rule it out before
        // using the result as a pixel size.
        return 0;
    }
}

// The bare numbers 1 to 4 are OpenGL 1.0's component counts, still legal as internal formats.
// glTexImage2D also passes its client format through here, and as GL_BGR and GL_BGRA fall to the 0
// case, uploads in those orders are refused.
GLenum FglBaseFormat(GLint internalFormat) {
    switch (internalFormat) {
    case 1:
    case GL_LUMINANCE:
    case GL_LUMINANCE8:
        return GL_LUMINANCE;
    case 2:
    case GL_LUMINANCE_ALPHA:
    case GL_LUMINANCE8_ALPHA8:
        return GL_LUMINANCE_ALPHA;
    case 3:
    case GL_RGB:
    case GL_RGB8:
        return GL_RGB;
    case 4:
    case GL_RGBA:
    case GL_RGBA8:
        return GL_RGBA;
    case GL_ALPHA:
    case GL_ALPHA8:
        return GL_ALPHA;
    default:
        return 0;
    }
}

// Bytes from one client row to the next: a positive RowLength replaces the width, then the row is
// rounded up to the alignment. Five RGB pixels make 15 bytes, and with alignment 4 that gives (15
// + 3) / 4 * 4 = 16. The alignment must not be 0 here; glPixelStorei lets in only 1, 2, 4 and 8.
size_t FglRowStride(const TFglPixelStore& store, int width, int bytesPerPixel) {
    const size_t pixels = static_cast<size_t>(store.RowLength > 0 ? store.RowLength : width);
    const size_t bytes = pixels * static_cast<size_t>(bytesPerPixel);
    const size_t alignment = static_cast<size_t>(store.Alignment);
    return (bytes + alignment - 1) / alignment * alignment;
}

namespace {

// The start of the first pixel the store's skips select.
const uint8_t* ClientStart(const TFglPixelStore& store, const void* pixels, int width, int bytesPerPixel) {
    // Skipped rows count whole strides and skipped pixels count bytes within a row. With five RGB
    // pixels a row, alignment 4, SkipRows 2 and SkipPixels 1, the start is 2 * 16 + 3 = 35 bytes
    // in.
    return static_cast<const uint8_t*>(pixels) +
           FglRowStride(store, width, bytesPerPixel) * static_cast<size_t>(store.SkipRows) +
           static_cast<size_t>(store.SkipPixels) * static_cast<size_t>(bytesPerPixel);
}

// Client rows laid out by the unpack modes, copied into tight rows (or handed on when already tight).
const uint8_t* TightRows(const void* pixels, int width, int height, int bytesPerPixel) {
    // The result points either into the client's memory or into Fgl.Scratch, so it must be used up
    // before anything else resizes Scratch, as glReadPixels does. `pixels` must not be null, since
    // the skips are added to it regardless.
    const TFglPixelStore& store = Fgl.C.Unpack;
    const size_t rowBytes = static_cast<size_t>(width) * static_cast<size_t>(bytesPerPixel);
    const size_t stride = FglRowStride(store, width, bytesPerPixel);
    const uint8_t* start = ClientStart(store, pixels, width, bytesPerPixel);
    // The skips are already in `start`, so rows without padding need no copy even when skips are
    // set.
    if (stride == rowBytes) return start;
    Fgl.Scratch.resize(rowBytes * static_cast<size_t>(height));
    for (int row = 0; row < height; ++row)
        std::memcpy(Fgl.Scratch.data() + rowBytes * static_cast<size_t>(row),
                    start + stride * static_cast<size_t>(row), rowBytes);
    return Fgl.Scratch.data();
}

} // namespace

//----------------------------------------------------------------------------------------------------------
// [SECTION] Texture objects

TFglTexture& FglTextureObject(GLuint name) {
    // The lookup creates a default record for a name it does not hold. That is how texture 0, the
    // default texture, comes to be an ordinary entry. The reference stays good while other
    // textures are added, but not once this one is erased.
    return Fgl.Textures[name];
}

void FglBindForEdit(TFglTexture& texture) {
    // glGenTextures and glBindTexture make only the CPU record; the ES object waits until the
    // first upload or parameter needs it.
    if (!texture.EsName) {
        Fgl.Es.GenTextures(1, &texture.EsName);
        Fgl.Es.ActiveTexture(GL_TEXTURE0);
        Fgl.Es.BindTexture(GL_TEXTURE_2D, texture.EsName);
        // OpenGL's defaults where ES's differ.
        Fgl.Es.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST_MIPMAP_LINEAR);
        Fgl.Es.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    }
    // Edits go through ES unit 0 whichever unit the program has active, and the cache must record
    // both the unit and the binding. With a stale entry, a later draw could leave out a bind it
    // needs.
    TFglEsCache& c = Fgl.Cache;
    if (c.EsActiveUnit != 0) {
        Fgl.Es.ActiveTexture(GL_TEXTURE0);
        c.EsActiveUnit = 0;
    }
    Fgl.Es.BindTexture(GL_TEXTURE_2D, texture.EsName);
    c.Textures[0] = texture.EsName;
    // Notes that ES may have an error to report since its flag was last read.
    Fgl.EsTouched = true;
}

void fgl_glGenTextures(GLsizei n, GLuint* textures) {
    if (n < 0) {
        FglSetError(GL_INVALID_VALUE);
        return;
    }
    for (GLsizei i = 0; i < n; ++i) {
        // A program may bind names it never generated, and those have records too, so the counter
        // steps over them. If 1 was bound that way before any name was generated, the first
        // generated name is 2.
        while (Fgl.Textures.count(Fgl.NextTextureName))
            ++Fgl.NextTextureName;
        textures[i] = Fgl.NextTextureName;
        // Making the record now reserves the name, so neither this loop nor a later call hands it
        // out again.
        Fgl.Textures[Fgl.NextTextureName++];
    }
}

void fgl_glDeleteTextures(GLsizei n, const GLuint* textures) {
    if (n < 0) {
        FglSetError(GL_INVALID_VALUE);
        return;
    }
    // The pending batch may still draw with one of these textures, so it has to go out before the
    // ES objects do.
    FglChange();
    for (GLsizei i = 0; i < n; ++i) {
        const GLuint name = textures[i];
        auto it = Fgl.Textures.find(name);
        // Zero and unknown names are passed over without an error, as OpenGL has it. A name listed
        // twice is simply not found the second time.
        if (name == 0 || it == Fgl.Textures.end()) continue;
        if (it->second.EsName) {
            // ES drops its own binding of a deleted texture and may give the same name to a new
            // one. A cache entry left behind would then make the new texture look already bound.
            for (GLuint& cached : Fgl.Cache.Textures)
                if (cached == it->second.EsName) cached = 0;
            Fgl.Es.DeleteTextures(1, &it->second.EsName);
        }
        Fgl.Textures.erase(it);
        // A deleted texture that is bound reverts to the default one.
        for (TFglUnit& unit : Fgl.A.Units)
            if (unit.Binding == name) unit.Binding = 0;
    }
}

void fgl_glBindTexture(GLenum target, GLuint texture) {
    if (target != GL_TEXTURE_2D) {
        FglUncovered("glBindTexture", "target", target);
        return;
    }
    // Vertices already gathered belong to the old binding, so they are drawn before it changes. No
    // bind reaches ES from here: the record alone changes.
    FglChange();
    Fgl.Textures[texture]; // binding an unused name makes the object
    Fgl.A.Units[Fgl.A.ActiveUnit].Binding = texture;
}

void fgl_glTexParameteri(GLenum target, GLenum pname, GLint param) {
    if (!FglReady("glTexParameteri")) return;
    if (target != GL_TEXTURE_2D) {
        FglUncovered("glTexParameteri", "target", target);
        return;
    }
    // Holds what ES is given, which differs from `param` only for GL_CLAMP, a mode ES 3.0 lacks.
    GLint value = param;
    switch (pname) {
    case GL_TEXTURE_MIN_FILTER:
    case GL_TEXTURE_MAG_FILTER:
        break;
    case GL_TEXTURE_WRAP_S:
    case GL_TEXTURE_WRAP_T:
        if (param == GL_CLAMP) {
            FglApproximated("glTexParameteri",
                            "GL_CLAMP is drawn as GL_CLAMP_TO_EDGE: the border colour does not show");
            value = GL_CLAMP_TO_EDGE;
        } else if (param != GL_REPEAT && param != GL_CLAMP_TO_EDGE) {
            FglUncovered("glTexParameteri", "wrap", param);
            return;
        }
        break;
    default:
        FglUncovered("glTexParameteri", "parameter", pname);
        return;
    }
    // Reached only once the parameter is accepted, so a refused call neither breaks up the batch
    // nor creates an ES object.
    FglChange();
    TFglTexture& texture = FglTextureObject(Fgl.A.Units[Fgl.A.ActiveUnit].Binding);
    // The CPU copy is kept for TFglTexture::Complete. GL_NEAREST and GL_LINEAR need only level 0,
    // while the mipmap filters need the whole chain: a 64 by 64 texture needs seven levels, so all
    // of bits 0 to 6 (mask 127).
    if (pname == GL_TEXTURE_MIN_FILTER) texture.MinFilter = static_cast<GLenum>(param);
    FglBindForEdit(texture);
    Fgl.Es.TexParameteri(GL_TEXTURE_2D, pname, value);
}

// Replaces one level of the texture bound to the program's active unit. `tight` must hold rows
// without padding, or be null to give the level storage with undefined contents. ES reads the rows
// by its own unpack alignment, which has to be 1 for a row of, say, 15 bytes to be taken as tight.
void FglUploadLevel(GLint level, GLenum baseFormat, int width, int height, const uint8_t* tight) {
    TFglTexture& texture = FglTextureObject(Fgl.A.Units[Fgl.A.ActiveUnit].Binding);
    FglBindForEdit(texture);
    // The base format serves as both internal format and client format, because ES 3.0 requires
    // the two to match when the internal format is unsized.
    Fgl.Es.TexImage2D(GL_TEXTURE_2D, level, static_cast<GLint>(baseFormat), width, height, 0, baseFormat,
                      GL_UNSIGNED_BYTE, tight);
    Fgl.Counters.UploadedBytes += static_cast<double>(width) * height * FglComponents(baseFormat);
    // Level 0 sets the size that completeness is measured against, so the bits of other levels are
    // dropped with it. Uploading 0 and then 1 leaves Levels at 3; uploading 1 and then 0 leaves it
    // at 1.
    if (level == 0) {
        // A new level 0 starts the object's images anew, as far as completeness goes.
        texture.Levels = 0;
        texture.BaseFormat = baseFormat;
        texture.Width = width;
        texture.Height = height;
    }
    // Levels has 32 bits, and shifting by 32 or more would be undefined.
    if (level < 32) texture.Levels |= 1u << level;
}

void fgl_glTexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height,
                      GLint border, GLenum format, GLenum type, const GLvoid* pixels) {
    if (!FglReady("glTexImage2D")) return;
    if (target != GL_TEXTURE_2D) {
        FglUncovered("glTexImage2D", "target", target);
        return;
    }
    const GLenum base = FglBaseFormat(internalFormat);
    // Client data must have the same base format as the texture, since nothing here converts
    // between them: GL_RGBA8 with GL_RGBA passes, GL_RGB8 with GL_RGBA does not. Such calls are
    // logged as uncovered and raise no GL error.
    if (!base || type != GL_UNSIGNED_BYTE || FglBaseFormat(static_cast<GLint>(format)) != base) {
        FglUncovered("glTexImage2D",
                     !base                      ? "internal format"
                     : type != GL_UNSIGNED_BYTE ? "type"
                                                : "format",
                     !base                      ? internalFormat
                     : type != GL_UNSIGNED_BYTE ? static_cast<long>(type)
                                                : static_cast<long>(format));
        return;
    }
    if (level < 0 || width < 0 || height < 0 || border != 0) {
        FglSetError(GL_INVALID_VALUE);
        return;
    }
    // The pending batch may use the image about to be replaced.
    FglChange();
    // Null must stay null to mean storage without data; adding the unpack skips to it would turn
    // it into a bogus address.
    const uint8_t* tight = pixels ? TightRows(pixels, width, height, FglComponents(format)) : nullptr;
    FglUploadLevel(level, base, width, height, tight);
}

void fgl_glCopyTexSubImage2D(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint x, GLint y,
                             GLsizei width, GLsizei height) {
    if (!FglReady("glCopyTexSubImage2D")) return;
    if (target != GL_TEXTURE_2D) {
        FglUncovered("glCopyTexSubImage2D", "target", target);
        return;
    }
    // The copy reads the frame, so primitives still waiting in the batch have to be drawn into it
    // first.
    FglFlush();
    TFglTexture& texture = FglTextureObject(Fgl.A.Units[Fgl.A.ActiveUnit].Binding);
    // Without an ES object the texture has had no upload, so there is no image to copy into.
    // Levels needs no update below, because a copy changes part of an image and never defines one.
    if (!texture.EsName) {
        FglSetError(GL_INVALID_OPERATION);
        return;
    }
    FglBindForEdit(texture);
    Fgl.Es.CopyTexSubImage2D(GL_TEXTURE_2D, level, xoffset, yoffset, x, y, width, height);
}

void fgl_glActiveTextureARB(GLenum texture) {
    // ActiveUnit indexes the kFglUnits entries of Fgl.A.Units without further checks, so this
    // range test keeps those accesses in bounds.
    if (texture < GL_TEXTURE0_ARB || texture >= GL_TEXTURE0_ARB + kFglUnits) {
        FglSetError(GL_INVALID_ENUM);
        return;
    }
    Fgl.A.ActiveUnit = static_cast<int>(texture - GL_TEXTURE0_ARB);
}

//----------------------------------------------------------------------------------------------------------
// [SECTION] Environment and coordinate generation

namespace {

bool IsEnvMode(GLint mode) {
    return mode == GL_REPLACE || mode == GL_MODULATE || mode == GL_DECAL || mode == GL_BLEND ||
           mode == GL_ADD || mode == GL_COMBINE_EXT || mode == GL_COMBINE4_NV;
}

bool IsCombineFunction(GLint f) {
    return f == GL_REPLACE || f == GL_MODULATE || f == GL_ADD || f == GL_ADD_SIGNED_EXT ||
           f == GL_INTERPOLATE_EXT;
}

// GL_ZERO is a source only with GL_COMBINE4_NV in OpenGL, but it is accepted here whatever the
// unit's mode. A GL_TEXTUREn source may name any of the layer's units, not just the one being set.
bool IsSource(GLint s) {
    return s == GL_ZERO || s == GL_TEXTURE || (s >= GL_TEXTURE0_ARB && s < GL_TEXTURE0_ARB + kFglUnits) ||
           s == GL_CONSTANT_EXT || s == GL_PRIMARY_COLOR_EXT || s == GL_PREVIOUS_EXT;
}

bool IsOperand(GLint o) {
    return o == GL_SRC_COLOR || o == GL_ONE_MINUS_SRC_COLOR || o == GL_SRC_ALPHA ||
           o == GL_ONE_MINUS_SRC_ALPHA;
}

// GL_S, GL_T, GL_R and GL_Q are consecutive, so the difference is the index into TFglUnit::Gen:
// GL_R gives 2. Anything else gives -1, which callers must test before indexing.
int Coordinate(GLenum coord) {
    return coord >= GL_S && coord <= GL_Q ? static_cast<int>(coord - GL_S) : -1;
}

} // namespace

void fgl_glTexEnvi(GLenum target, GLenum pname, GLint param) {
    if (target != GL_TEXTURE_ENV) {
        FglUncovered("glTexEnvi", "target", target);
        return;
    }
    // Each branch below only picks the field and checks the value; the write waits until the end,
    // so a refused value leaves the environment and the pending batch alone.
    TFglTexEnv& env = Fgl.A.Units[Fgl.A.ActiveUnit].Env;
    bool covered = true;
    GLenum* slot = nullptr;
    if (pname == GL_TEXTURE_ENV_MODE) {
        covered = IsEnvMode(param);
        slot = &env.Mode;
    } else if (pname == GL_COMBINE_RGB_EXT || pname == GL_COMBINE_ALPHA_EXT) {
        covered = IsCombineFunction(param);
        slot = pname == GL_COMBINE_RGB_EXT ? &env.CombineRGB : &env.CombineAlpha;
    } else if (pname >= GL_SOURCE0_RGB_EXT && pname <= GL_SOURCE3_RGB_NV) {
        covered = IsSource(param);
        slot = &env.SourceRGB[pname - GL_SOURCE0_RGB_EXT];
    } else if (pname >= GL_SOURCE0_ALPHA_EXT && pname <= GL_SOURCE3_ALPHA_NV) {
        covered = IsSource(param);
        slot = &env.SourceAlpha[pname - GL_SOURCE0_ALPHA_EXT];
    } else if (pname >= GL_OPERAND0_RGB_EXT && pname <= GL_OPERAND3_RGB_NV) {
        covered = IsOperand(param);
        slot = &env.OperandRGB[pname - GL_OPERAND0_RGB_EXT];
    } else if (pname >= GL_OPERAND0_ALPHA_EXT && pname <= GL_OPERAND3_ALPHA_NV) {
        covered = IsOperand(param);
        slot = &env.OperandAlpha[pname - GL_OPERAND0_ALPHA_EXT];
    } else if (pname == GL_RGB_SCALE_EXT || pname == GL_ALPHA_SCALE) {
        if (param != 1 && param != 2 && param != 4) {
            FglSetError(GL_INVALID_VALUE);
            return;
        }
        FglChange();
        (pname == GL_RGB_SCALE_EXT ? env.ScaleRGB : env.ScaleAlpha) = static_cast<float>(param);
        return;
    } else {
        FglUncovered("glTexEnvi", "parameter", pname);
        return;
    }
    if (!covered) {
        FglUncovered("glTexEnvi", "value", param);
        return;
    }
    FglChange();
    *slot = static_cast<GLenum>(param);
}

void fgl_glTexGeni(GLenum coord, GLenum pname, GLint param) {
    const int c = Coordinate(coord);
    if (c < 0) {
        FglSetError(GL_INVALID_ENUM);
        return;
    }
    if (pname != GL_TEXTURE_GEN_MODE) {
        FglUncovered("glTexGen", "parameter", pname);
        return;
    }
    if (param != GL_OBJECT_LINEAR && param != GL_EYE_LINEAR && param != GL_SPHERE_MAP) {
        FglUncovered("glTexGen", "mode", param);
        return;
    }
    // Sphere mapping yields only s and t, so OpenGL makes it an error for r (2) and q (3).
    if (param == GL_SPHERE_MAP && c >= 2) {
        FglSetError(GL_INVALID_ENUM);
        return;
    }
    FglChange();
    Fgl.A.Units[Fgl.A.ActiveUnit].Gen[c].Mode = static_cast<GLenum>(param);
}

void fgl_glTexGenf(GLenum coord, GLenum pname, GLfloat param) {
    // The mode constants are small integers that a float holds exactly, so the cast gives back the
    // same value.
    fgl_glTexGeni(coord, pname, static_cast<GLint>(param));
}

void fgl_glTexGenfv(GLenum coord, GLenum pname, const GLfloat* params) {
    const int c = Coordinate(coord);
    if (c < 0) {
        FglSetError(GL_INVALID_ENUM);
        return;
    }
    TFglTexGen& gen = Fgl.A.Units[Fgl.A.ActiveUnit].Gen[c];
    if (pname == GL_TEXTURE_GEN_MODE) {
        fgl_glTexGenf(coord, pname, params[0]);
    } else if (pname == GL_OBJECT_PLANE) {
        FglChange();
        std::memcpy(gen.ObjectPlane, params, sizeof gen.ObjectPlane);
    } else if (pname == GL_EYE_PLANE) {
        // Eye planes are taken into eye space by the model-view matrix in force now: p' = p M^-1.
        FglChange();
        TFglMatrix inverse;
        // A singular matrix has no inverse, so the plane is then stored as it was given.
        if (!FglInvert(Fgl.ModelView.Top(), inverse)) inverse = FglIdentity();
        // The plane is a row vector multiplied by each column of the inverse. With a model-view
        // that moves x by 5, plane (1, 0, 0, 0) becomes (1, 0, 0, -5), so a vertex at object x 2
        // and eye x 7 gets 7 - 5 = 2. Later matrix changes do not alter the stored plane.
        for (int column = 0; column < 4; ++column) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += params[k] * inverse.m[column * 4 + k];
            gen.EyePlane[column] = sum;
        }
    } else {
        FglUncovered("glTexGenfv", "parameter", pname);
    }
}

//----------------------------------------------------------------------------------------------------------
// [SECTION] Pixel store, transfer and read-back

void fgl_glPixelStorei(GLenum pname, GLint param) {
    // No flush is needed for these modes: they are read when pixels are transferred, and the
    // pending batch does not depend on them.
    TFglPixelStore& pack = Fgl.C.Pack;
    TFglPixelStore& unpack = Fgl.C.Unpack;
    GLint* slot = nullptr;
    switch (pname) {
    case GL_PACK_ALIGNMENT:
    case GL_UNPACK_ALIGNMENT:
        // FglRowStride divides by the alignment, so 0 must not get through.
        if (param != 1 && param != 2 && param != 4 && param != 8) {
            FglSetError(GL_INVALID_VALUE);
            return;
        }
        slot = pname == GL_PACK_ALIGNMENT ? &pack.Alignment : &unpack.Alignment;
        break;
    case GL_PACK_ROW_LENGTH:
        slot = &pack.RowLength;
        break;
    case GL_PACK_SKIP_ROWS:
        slot = &pack.SkipRows;
        break;
    case GL_PACK_SKIP_PIXELS:
        slot = &pack.SkipPixels;
        break;
    case GL_UNPACK_ROW_LENGTH:
        slot = &unpack.RowLength;
        break;
    case GL_UNPACK_SKIP_ROWS:
        slot = &unpack.SkipRows;
        break;
    case GL_UNPACK_SKIP_PIXELS:
        slot = &unpack.SkipPixels;
        break;
    default:
        FglUncovered("glPixelStorei", "parameter", pname);
        return;
    }
    // Zero is allowed; as a row length it means that the width of each transfer is used.
    if (param < 0) {
        FglSetError(GL_INVALID_VALUE);
        return;
    }
    *slot = param;
}

void fgl_glPixelTransferf(GLenum pname, GLfloat param) {
    // Values are stored unclamped, because a scale above 1 or a negative bias is legitimate;
    // glReadPixels clamps the result instead.
    TFglAttribs& a = Fgl.A;
    switch (pname) {
    case GL_RED_SCALE:
        a.PixelScale[0] = param;
        break;
    case GL_GREEN_SCALE:
        a.PixelScale[1] = param;
        break;
    case GL_BLUE_SCALE:
        a.PixelScale[2] = param;
        break;
    case GL_ALPHA_SCALE:
        a.PixelScale[3] = param;
        break;
    case GL_RED_BIAS:
        a.PixelBias[0] = param;
        break;
    case GL_GREEN_BIAS:
        a.PixelBias[1] = param;
        break;
    case GL_BLUE_BIAS:
        a.PixelBias[2] = param;
        break;
    case GL_ALPHA_BIAS:
        a.PixelBias[3] = param;
        break;
    default:
        FglUncovered("glPixelTransferf", "parameter", pname);
    }
}

void fgl_glReadBuffer(GLenum mode) {
    if (mode != GL_BACK) {
        FglUncovered("glReadBuffer", "buffer", mode);
        return;
    }
    Fgl.A.ReadBuffer = mode;
}

void fgl_glReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type,
                      GLvoid* pixels) {
    if (!FglReady("glReadPixels")) return;
    // Zero marks a format the layer does not write, and otherwise this is the size in bytes of a
    // client pixel.
    const int components = format == GL_RGBA || format == GL_BGRA ? 4 : format == GL_RGB ? 3 : 0;
    if (!components || type != GL_UNSIGNED_BYTE) {
        FglUncovered("glReadPixels", components ? "type" : "format", components ? type : format);
        return;
    }
    if (width < 0 || height < 0) {
        FglSetError(GL_INVALID_VALUE);
        return;
    }
    uint8_t* out = static_cast<uint8_t*>(pixels);
    // With a pack buffer bound, `pixels` is a byte offset into that buffer and not an address, so
    // the output goes into the buffer's CPU bytes. The program gets at them later through
    // glMapBuffer.
    if (Fgl.C.PackBuffer) {
        TFglBuffer& buffer = Fgl.Buffers[Fgl.C.PackBuffer];
        const size_t needed = static_cast<size_t>(reinterpret_cast<uintptr_t>(pixels)) +
                              FglRowStride(Fgl.C.Pack, width, components) * static_cast<size_t>(height);
        if (buffer.Mapped || needed > buffer.Data.size()) {
            FglSetError(GL_INVALID_OPERATION);
            return;
        }
        out = buffer.Data.data() + reinterpret_cast<uintptr_t>(pixels);
    }
    // Primitives still pending belong to the frame being read.
    FglFlush();
    Fgl.Es.ReadBuffer(GL_BACK);
    // ES is always asked for RGBA bytes, a pair it guarantees for normalized colour buffers, and
    // the loop below turns them into the client's format. At 4 bytes a pixel, ES's default pack
    // alignment adds no padding.
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    Fgl.Scratch.resize(rowBytes * static_cast<size_t>(height));
    Fgl.Es.ReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, Fgl.Scratch.data());
    ++Fgl.Counters.Queries;
    Fgl.EsTouched = true;

    const TFglAttribs& a = Fgl.A;
    // At scale 1 and bias 0 the bytes are copied as they are, which spares the float work for each
    // component.
    bool transfer = false;
    for (int i = 0; i < 4; ++i)
        transfer = transfer || a.PixelScale[i] != 1.0f || a.PixelBias[i] != 0.0f;
    const TFglPixelStore& store = Fgl.C.Pack;
    // Client rows follow the pack modes and the client's pixel size, unlike the 4-byte rows in
    // Scratch. Padding between them is left untouched.
    const size_t stride = FglRowStride(store, width, components);
    uint8_t* start = out + stride * static_cast<size_t>(store.SkipRows) +
                     static_cast<size_t>(store.SkipPixels) * static_cast<size_t>(components);
    const bool bgra = format == GL_BGRA;
    for (int row = 0; row < height; ++row) {
        const uint8_t* from = Fgl.Scratch.data() + rowBytes * static_cast<size_t>(row);
        uint8_t* to = start + stride * static_cast<size_t>(row);
        for (int column = 0; column < width; ++column, from += 4, to += components) {
            // Scale and bias are indexed in RGBA order, so they are applied to this copy before
            // red and blue change places for GL_BGRA.
            uint8_t pixel[4] = {from[0], from[1], from[2], from[3]};
            if (transfer)
                for (int i = 0; i < 4; ++i) {
                    // A byte of 51 with scale 2 and bias 0.2 gives 0.2 * 2 + 0.2 = 0.6, stored as
                    // 153. Results outside 0 to 1 are clamped before they go back into a byte.
                    const float value = pixel[i] / 255.0f * a.PixelScale[i] + a.PixelBias[i];
                    pixel[i] = static_cast<uint8_t>(std::lround((value < 0.0f   ? 0.0f
                                                                 : value > 1.0f ? 1.0f
                                                                                : value) *
                                                                255.0f));
                }
            to[0] = bgra ? pixel[2] : pixel[0];
            to[1] = pixel[1];
            to[2] = bgra ? pixel[0] : pixel[2];
            if (components == 4) to[3] = pixel[3];
        }
    }
}

//----------------------------------------------------------------------------------------------------------
// [SECTION] Pack buffers, kept in memory

namespace {

// The binding of a buffer target the layer covers, or nullptr (said once).
GLuint* Binding(const char* call, GLenum target) {
    if (target == GL_PIXEL_PACK_BUFFER) return &Fgl.C.PackBuffer;
    if (target == GL_ARRAY_BUFFER) return &Fgl.C.ArrayBuffer;
    FglUncovered(call, "target", target);
    return nullptr;
}

// Null means the reason has already been logged or set as an error, so callers just return.
TFglBuffer* BoundBuffer(const char* call, GLenum target) {
    const GLuint* binding = Binding(call, target);
    if (!binding) return nullptr;
    if (!*binding) {
        FglSetError(GL_INVALID_OPERATION);
        return nullptr;
    }
    return &Fgl.Buffers[*binding];
}

} // namespace

void fgl_glGenBuffers(GLsizei n, GLuint* buffers) {
    if (n < 0) {
        FglSetError(GL_INVALID_VALUE);
        return;
    }
    for (GLsizei i = 0; i < n; ++i) {
        while (Fgl.Buffers.count(Fgl.NextBufferName))
            ++Fgl.NextBufferName;
        buffers[i] = Fgl.NextBufferName;
        // The record reserves the name and holds no bytes until glBufferData.
        Fgl.Buffers[Fgl.NextBufferName++];
    }
}

void fgl_glDeleteBuffers(GLsizei n, const GLuint* buffers) {
    for (GLsizei i = 0; i < n; ++i) {
        const GLuint name = buffers[i];
        auto found = Fgl.Buffers.find(name);
        if (name == 0 || found == Fgl.Buffers.end()) continue;
        // Only an array buffer that was drawn from has an ES copy, and ES may already be shut
        // down, in which case only the CPU record goes.
        if (found->second.EsName && FglReady("glDeleteBuffers")) Fgl.Es.DeleteBuffers(1, &found->second.EsName);
        Fgl.Buffers.erase(found);
        if (Fgl.C.PackBuffer == name) Fgl.C.PackBuffer = 0;
        if (Fgl.C.ArrayBuffer == name) Fgl.C.ArrayBuffer = 0;
        // Arrays keep the name of their buffer, as GL has them; drawing from a deleted one draws nothing.
    }
}

void fgl_glBindBuffer(GLenum target, GLuint buffer) {
    GLuint* binding = Binding("glBindBuffer", target);
    if (!binding) return;
    // Binding an unused name creates its buffer, while 0 just unbinds and gets no record.
    if (buffer) Fgl.Buffers[buffer];
    *binding = buffer;
}

void fgl_glBufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage) {
    (void)usage;
    if (size < 0) {
        FglSetError(GL_INVALID_VALUE);
        return;
    }
    TFglBuffer* buffer = BoundBuffer("glBufferData", target);
    if (!buffer) return;
    // The bytes are zeroed first, so null `data` leaves zeros. The storage may move, so a pointer
    // from an earlier glMapBuffer must not be used after this.
    buffer->Data.assign(static_cast<size_t>(size), 0);
    if (data) std::memcpy(buffer->Data.data(), data, static_cast<size_t>(size));
    // New data ends any mapping, as in OpenGL, and marks the ES copy stale so that the next draw
    // from it uploads again. EsName is kept for that.
    buffer->Mapped = false;
    buffer->EsCurrent = false;
}

void* fgl_glMapBuffer(GLenum target, GLenum access) {
    if (target != GL_PIXEL_PACK_BUFFER) {
        FglUncovered("glMapBuffer", "target", target);
        return nullptr;
    }
    if (access != GL_READ_ONLY && access != GL_READ_WRITE && access != GL_WRITE_ONLY) {
        FglSetError(GL_INVALID_ENUM);
        return nullptr;
    }
    TFglBuffer* buffer = BoundBuffer("glMapBuffer", target);
    if (!buffer || buffer->Mapped) {
        // With no buffer, BoundBuffer has already reported why, so an error is set here only for
        // one that is mapped already.
        if (buffer) FglSetError(GL_INVALID_OPERATION);
        return nullptr;
    }
    // Until glUnmapBuffer clears this, glReadPixels refuses to write into the buffer. The caller
    // gets the buffer's own bytes, not a copy, whatever access it asked for.
    buffer->Mapped = true;
    return buffer->Data.data();
}

GLboolean fgl_glUnmapBuffer(GLenum target) {
    if (target != GL_PIXEL_PACK_BUFFER) {
        FglUncovered("glUnmapBuffer", "target", target);
        return GL_FALSE;
    }
    TFglBuffer* buffer = BoundBuffer("glUnmapBuffer", target);
    if (!buffer) return GL_FALSE;
    if (!buffer->Mapped) {
        FglSetError(GL_INVALID_OPERATION);
        return GL_FALSE;
    }
    buffer->Mapped = false;
    // GL_FALSE would tell the program its data was lost while mapped, which cannot happen to bytes
    // held in CPU memory.
    return GL_TRUE;
}
