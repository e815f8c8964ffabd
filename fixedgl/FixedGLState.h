// The layer's one state record: everything OpenGL 1.1 holds, kept on the CPU, plus what the layer keeps of
// ES (programs, buffers, the ES state last set). Internal to fixedgl.
#pragma once

#include "fixedgl/FixedGL.h"
#include "fixedgl/FixedGLEs.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

constexpr int kFglUnits = 4;
constexpr int kFglMatrixDepth = 32;
constexpr int kFglAttribDepth = 16;

struct TFglMatrix {
    float m[16]; // column-major, as OpenGL
};
TFglMatrix FglIdentity();
TFglMatrix FglMultiply(const TFglMatrix& a, const TFglMatrix& b); // a * b
bool FglInvert(const TFglMatrix& a, TFglMatrix& inverse);

struct TFglMatrixStack {
    TFglMatrix Stack[kFglMatrixDepth];
    int Depth = 0; // index of the top
    TFglMatrix& Top() { return Stack[Depth]; }
    const TFglMatrix& Top() const { return Stack[Depth]; }
};

// Texture environment of one unit; the combiner fields matter for GL_COMBINE_EXT and GL_COMBINE4_NV.
struct TFglTexEnv {
    GLenum Mode = GL_MODULATE;
    GLenum CombineRGB = GL_MODULATE, CombineAlpha = GL_MODULATE;
    GLenum SourceRGB[4] = {GL_TEXTURE, GL_PREVIOUS_EXT, GL_CONSTANT_EXT, GL_ZERO};
    GLenum SourceAlpha[4] = {GL_TEXTURE, GL_PREVIOUS_EXT, GL_CONSTANT_EXT, GL_ZERO};
    GLenum OperandRGB[4] = {GL_SRC_COLOR, GL_SRC_COLOR, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_COLOR};
    GLenum OperandAlpha[4] = {GL_SRC_ALPHA, GL_SRC_ALPHA, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
    float ScaleRGB = 1.0f, ScaleAlpha = 1.0f;
    float Color[4] = {0, 0, 0, 0};
};

// Coordinate generation of one of s, t, r, q.
struct TFglTexGen {
    bool Enabled = false;
    GLenum Mode = GL_EYE_LINEAR;
    float ObjectPlane[4] = {0, 0, 0, 0};
    float EyePlane[4] = {0, 0, 0, 0};
};

struct TFglUnit {
    bool Enabled2D = false;
    GLuint Binding = 0;
    TFglTexEnv Env;
    TFglTexGen Gen[4]; // s, t, r, q
};

// What glPushAttrib can save, grouped as the attribute groups are.
struct TFglAttribs {
    // GL_CURRENT_BIT
    float Color[4] = {1, 1, 1, 1};
    float Normal[3] = {0, 0, 1};
    float TexCoord[kFglUnits][4] = {{0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}};
    // GL_POINT_BIT, GL_LINE_BIT
    float PointSize = 1.0f;
    bool PointSmooth = false;
    float LineWidth = 1.0f;
    bool LineSmooth = false;
    // GL_POLYGON_BIT
    bool CullFace = false;
    GLenum CullMode = GL_BACK, FrontFace = GL_CCW;
    // GL_PIXEL_MODE_BIT
    float PixelScale[4] = {1, 1, 1, 1}, PixelBias[4] = {0, 0, 0, 0};
    GLenum ReadBuffer = GL_BACK;
    // GL_LIGHTING_BIT
    bool Lighting = false, Light0 = false, ColorMaterial = false;
    GLenum ColorMaterialFace = GL_FRONT_AND_BACK, ColorMaterialMode = GL_AMBIENT_AND_DIFFUSE;
    GLenum ShadeModel = GL_SMOOTH;
    // The front material; colour material keeps the components its mode names equal to the colour.
    float MatAmbient[4] = {0.2f, 0.2f, 0.2f, 1.0f}, MatDiffuse[4] = {0.8f, 0.8f, 0.8f, 1.0f};
    float MatEmission[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    // GL_FOG_BIT
    bool Fog = false;
    GLenum FogMode = GL_EXP;
    float FogDensity = 1.0f, FogStart = 0.0f, FogEnd = 1.0f;
    float FogColor[4] = {0, 0, 0, 0};
    // GL_DEPTH_BUFFER_BIT
    bool DepthTest = false;
    GLenum DepthFunc = GL_LESS;
    bool DepthMask = true;
    float ClearDepth = 1.0f;
    // GL_STENCIL_BUFFER_BIT
    bool StencilTest = false;
    // GL_VIEWPORT_BIT
    int Viewport[4] = {0, 0, 0, 0};
    float DepthRange[2] = {0.0f, 1.0f};
    // GL_TRANSFORM_BIT
    GLenum MatrixMode = GL_MODELVIEW;
    // GL_COLOR_BUFFER_BIT
    bool AlphaTest = false;
    GLenum AlphaFunc = GL_ALWAYS;
    float AlphaRef = 0.0f;
    bool Blend = false;
    GLenum BlendSrc = GL_ONE, BlendDst = GL_ZERO;
    bool ColorMask[4] = {true, true, true, true};
    float ClearColor[4] = {0, 0, 0, 0};
    bool Dither = true;
    // GL_HINT_BIT: perspective correction, point, line, polygon smooth, fog
    GLenum Hints[5] = {GL_DONT_CARE, GL_DONT_CARE, GL_DONT_CARE, GL_DONT_CARE, GL_DONT_CARE};
    // GL_TEXTURE_BIT
    int ActiveUnit = 0;
    TFglUnit Units[kFglUnits];
    // GL_SCISSOR_BIT
    bool ScissorTest = false;
    int Scissor[4] = {0, 0, 0, 0};
};

struct TFglArray {
    bool Enabled = false;
    GLint Size = 4;
    GLenum Type = GL_FLOAT;
    GLsizei Stride = 0;
    const void* Pointer = nullptr; // an offset into Buffer when that is not 0
    GLuint Buffer = 0;
};

struct TFglPixelStore {
    GLint Alignment = 4, RowLength = 0, SkipRows = 0, SkipPixels = 0;
};

// What glPushClientAttrib can save.
struct TFglClient {
    // GL_CLIENT_VERTEX_ARRAY_BIT
    TFglArray Vertex, Color, Normal, TexCoord;
    GLuint ArrayBuffer = 0;
    // GL_CLIENT_PIXEL_STORE_BIT
    TFglPixelStore Pack, Unpack;
    GLuint PackBuffer = 0;
};

struct TFglTexture {
    GLuint EsName = 0;
    GLenum BaseFormat = 0; // GL_ALPHA, GL_LUMINANCE, GL_LUMINANCE_ALPHA, GL_RGB, GL_RGBA; 0 before an image
    int Width = 0, Height = 0; // of level 0
    uint32_t Levels = 0;       // bit n: level n has an image
    GLenum MinFilter = GL_NEAREST_MIPMAP_LINEAR;

    // As OpenGL 1.x has it, a unit whose texture is incomplete draws as if texturing were off (ES would
    // sample black instead).
    bool Complete() const {
        if (!(Levels & 1u) || BaseFormat == 0) return false;
        if (MinFilter == GL_NEAREST || MinFilter == GL_LINEAR) return true;
        int levels = 1;
        for (int side = Width > Height ? Width : Height; side > 1; side >>= 1)
            ++levels;
        const uint32_t all = levels >= 32 ? ~0u : (1u << levels) - 1u;
        return (Levels & all) == all;
    }
};

// A buffer object: its bytes on the CPU; an array buffer drawn from also has an ES copy, made at its first
// draw after glBufferData.
struct TFglBuffer {
    std::vector<uint8_t> Data;
    bool Mapped = false;
    GLuint EsName = 0;
    bool EsCurrent = false;
};

// One vertex as immediate mode and the arrays deliver it.
struct TFglVertex {
    float Position[4];
    float Color[4];
    float Normal[3];
    float TexCoord[kFglUnits][4];
};

// Kinds of assembled primitives a batch can hold.
enum TFglPrimClass { fpcNone, fpcTriangles, fpcLines, fpcWideLines, fpcPoints };

// A compiled variant and where its uniforms are.
struct TFglProgram {
    GLuint Program = 0;
    GLint ModelView = -1, Projection = -1, NormalMatrix = -1, TexMatrix[kFglUnits] = {-1, -1, -1, -1};
    GLint ObjectPlane[kFglUnits] = {-1, -1, -1, -1}, EyePlane[kFglUnits] = {-1, -1, -1, -1};
    GLint Sampler[kFglUnits] = {-1, -1, -1, -1}, EnvColor[kFglUnits] = {-1, -1, -1, -1};
    GLint ScaleRGB[kFglUnits] = {-1, -1, -1, -1}, ScaleAlpha[kFglUnits] = {-1, -1, -1, -1};
    GLint MatAmbient = -1, MatDiffuse = -1, MatEmission = -1;
    GLint Fog = -1, FogColor = -1, AlphaRef = -1, Viewport = -1, LineWidth = -1, LineHalfWidth = -1;
    GLint PointSize = -1;
};

// What a batch streams per vertex, in this order: position 4, colour 4, normal 3, each drawn unit's
// coordinates 4. Each corner of an expanded line's quad streams that once for each end of its segment,
// then the corner (side, end).
struct TFglLayout {
    bool Normal = false;
    bool Tex[kFglUnits] = {false, false, false, false};
    bool Line = false;
    int Floats = 8; // per vertex (per corner, for expanded lines)
};

// The state that changes a variant's code, of fixed size with every byte set, so that its bytes are the key;
// what does not apply is zero.
struct TFglVariant {
    uint8_t Class = 0;  // TFglPrimClass
    uint8_t Smooth = 0; // GL_LINE_SMOOTH for expanded lines, GL_POINT_SMOOTH for points
    uint8_t Lighting = 0, Light0 = 0, Fog = 0, Normal = 0;
    uint16_t ColorMaterialMode = 0, FogMode = 0, AlphaFunc = 0; // AlphaFunc 0: no alpha test
    struct TUnit {
        uint8_t On = 0, GenS = 0, GenT = 0, Unused = 0; // Gen*: TFglGen
        uint16_t BaseFormat = 0, Mode = 0, CombineRGB = 0, CombineAlpha = 0;
        uint16_t SourceRGB[4] = {0, 0, 0, 0}, SourceAlpha[4] = {0, 0, 0, 0};
        uint16_t OperandRGB[4] = {0, 0, 0, 0}, OperandAlpha[4] = {0, 0, 0, 0};
    } Units[kFglUnits];
};
enum TFglGen : uint8_t { fglGenNone, fglGenObject, fglGenEye, fglGenSphere };
TFglVariant FglVariantFor(TFglPrimClass primClass);
TFglLayout FglLayoutOf(const TFglVariant& variant);
TFglLayout FglLayoutFor(TFglPrimClass primClass);

struct TFglBatch {
    TFglPrimClass Class = fpcNone;
    std::vector<float> Data;
    std::vector<uint32_t> Indices; // expanded lines in the indexed form
    int Vertices = 0;
};

// ES state last set, to leave out calls that change nothing.
struct TFglEsCache {
    bool Blend = false, DepthTest = false, CullFace = false, ScissorTest = false, Discard = false;
    GLenum BlendSrc = 0, BlendDst = 0, DepthFunc = 0, CullMode = 0, FrontFace = 0;
    bool DepthMask = true;
    bool ColorMask[4] = {true, true, true, true};
    int Viewport[4] = {-1, -1, -1, -1}, Scissor[4] = {-1, -1, -1, -1};
    float DepthRange[2] = {-1, -1};
    float ClearColor[4] = {-1, -1, -1, -1};
    float ClearDepth = -1;
    GLuint Program = 0;
    GLuint Textures[kFglUnits] = {0, 0, 0, 0};
    int EsActiveUnit = -1;
    unsigned EnabledAttributes = 0;
};

struct TFixedGLState {
    bool Started = false;
    // Settings: the program's, kept across FixedGLInit.
    TFixedGLLineForm LineForm = fglLinesIndexed;
    int EsErrorInterval = 0; // ms between reads of ES's flag; 0: every glGetError
    TFglEs Es;
    int Width = 0, Height = 0;

    TFglAttribs A;
    TFglClient C;
    bool RasterizerDiscard = false;
    std::vector<std::pair<GLbitfield, TFglAttribs>> AttribStack;
    std::vector<std::pair<GLbitfield, TFglClient>> ClientStack;

    TFglMatrixStack ModelView, Projection, Texture[kFglUnits];

    std::unordered_map<GLuint, TFglTexture> Textures;
    GLuint NextTextureName = 1;
    std::unordered_map<GLuint, TFglBuffer> Buffers;
    GLuint NextBufferName = 1;

    // Immediate mode
    bool InBegin = false;
    GLenum BeginMode = 0;
    std::vector<TFglVertex> Primitive;
    std::vector<TFglVertex> Gathered; // array draws, gathered into vertices
    TFglBatch Pending;

    // Errors and reports
    GLenum Error = GL_NO_ERROR;
    bool EsTouched = false; // ES calls since ES's error flag was last read
    int64_t EsErrorReadAt = 0; // performance counter at the last read
    std::unordered_set<std::string> Reported;

    // ES objects
    std::unordered_map<std::string, TFglProgram> Programs;
    std::vector<std::string> ProgramOrder; // keys, in the order compiled
    GLuint VertexArray = 0, VertexBuffer = 0, IndexBuffer = 0;
    TFglEsCache Cache;
    std::vector<uint8_t> Scratch;

    TFixedGLCounters Counters = {};
    std::string KeysText; // FixedGLVariantKeys's answer

    std::string Vendor, Renderer, Version, Extensions;
    std::vector<std::string> ExtensionNames;
};

extern TFixedGLState Fgl;

// [SECTION] Shared helpers of the layer's files
// One log line the first time this call and value meet the layer uncovered.
void FglUncovered(const char* call, const char* what, long value);
// False, with one log line, when ES is not there yet (before FixedGLInit or after FixedGLShutdown).
bool FglReady(const char* call);
// One log line the first time the layer draws something close to, but not as, OpenGL would.
void FglApproximated(const char* call, const char* how);
void FglSetError(GLenum error);
// With colour material on, the material components its mode names take the current colour.
void FglTrackMaterial();
// Draws the pending batch; called before anything that changes state or reads the frame.
void FglFlush();
inline void FglChange() {
    if (Fgl.Pending.Vertices) FglFlush();
}
TFglMatrixStack& FglCurrentStack();
TFglTexture& FglTextureObject(GLuint name);
// Sets ES state to the layer's for a clear (scissor, masks, clear values) or a draw (everything).
void FglApplyClearState();
// Sets every ES state the layer manages to the layer's, whatever ES held.
void FglResetEsState();
void FglApplyDrawState();
// Assembles one primitive run of `count` vertices in `mode` into the pending batch.
void FglAssemble(GLenum mode, const TFglVertex* vertices, int count);
bool FglIsPrimitiveMode(GLenum mode);
// Shader variants
const TFglProgram* FglProgramFor(TFglPrimClass primClass);
// Draws triangles straight from the ES copy of the array buffer every enabled array is in, when they all are
// (floats, the texture coordinates unit 0's); false, having drawn nothing, otherwise.
bool FglDrawFromBuffer(GLenum mode, GLint first, GLsizei count);
// The variants the show meets, as FixedGLPrepareVariants takes them.
extern const char* const kFglShowVariants;
void FglShutdownPrograms();
// Tight copy of client pixels laid out by `store`; returns the row stride in bytes.
size_t FglRowStride(const TFglPixelStore& store, int width, int bytesPerPixel);
int FglComponents(GLenum format);
GLenum FglBaseFormat(GLint internalFormat);
// Texture upload of one level through ES, from tight rows.
void FglUploadLevel(GLint level, GLenum baseFormat, int width, int height, const uint8_t* tight);
// Binds a texture's ES object on ES unit 0 for an upload or a parameter, creating it on first use.
void FglBindForEdit(TFglTexture& texture);
// The texture a unit draws with, or nullptr when the unit draws as if texturing were off.
const TFglTexture* FglUnitTexture(int unit);
