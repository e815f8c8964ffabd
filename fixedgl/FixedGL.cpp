// The layer's start and end, its name table, errors and reports, switches, attribute stacks and queries.
#include "fixedgl/FixedGLState.h"

#include "platform/Log.h"
#include "platform/Timer.h"

#include <cstring>

// Keeps the state of a fixed-function GL in the global Fgl and passes work on to an ES context.
// FixedGLInit has to succeed first: it loads the ES entry points, resets the state and creates the
// shared buffers, after which FixedGLGetProcAddress finds the fgl_ functions by name. Calls that
// alter drawing state check their arguments, call FglChange and then write Fgl, so a batch
// collected so far belongs to the old values. Clearing, finishing and flushing run FglFlush before
// they reach ES. Errors detected here wait in Fgl.Error for glGetError, while uncovered requests
// are logged once and ignored.
TFixedGLState Fgl;

//----------------------------------------------------------------------------------------------------------
// [SECTION] Start, end, names

bool LoadFglEs(TFglEs& es, void* (*getProc)(const char* name)) {
// FGL_ES_CALLS expands this once per ES function: a name such as Clear is looked up as "glClear"
// and cast to its own signature. The first one not found ends the load with false, leaving the
// later pointers unset.
#define FGL_ES_LOAD(result, name, params)                                                                    \
    es.name = reinterpret_cast<result(*) params>(getProc("gl" #name));                                       \
    if (!es.name) {                                                                                          \
        Log("fixedgl", "the ES context lacks gl%s", #name);                                                  \
        return false;                                                                                        \
    }
    FGL_ES_CALLS(FGL_ES_LOAD)
#undef FGL_ES_LOAD
    return true;
}

namespace {

// FixedGLInit builds both the joined string and the indexed list from this array, so glGetString
// and glGetStringi agree on content and order.
const char* const kExtensionNames[] = {"GL_ARB_multitexture", "GL_EXT_texture_env_combine",
                                       "GL_NV_texture_env_combine4", "GL_EXT_transform_feedback",
                                       "GL_ARB_vertex_buffer_object"};

// A null answer becomes an empty string, because constructing a std::string from a null pointer is
// undefined.
std::string EsString(GLenum name) {
    const GLubyte* text = Fgl.Es.GetString(name);
    return text ? reinterpret_cast<const char*>(text) : "";
}

struct TFglName {
    const char* Name;
    void* Entry;
};

// Generated from the call list, so a call added to FixedGLCalls.h can be looked up without
// touching this table, provided its fgl_ function exists.
const TFglName kNames[] = {
#define FGL_CALL(result, name, params, args) {#name, reinterpret_cast<void*>(&fgl_##name)},
#include "fixedgl/FixedGLCalls.h"
#undef FGL_CALL
};

} // namespace

bool FixedGLInit(void* (*getProc)(const char* name), int width, int height) {
    if (Fgl.Started) FixedGLShutdown();
    // The line form and the error interval may be set before the start, so they are carried across
    // the reset below. Everything else in Fgl begins afresh, including the record of messages
    // already logged.
    const TFixedGLLineForm lineForm = Fgl.LineForm;
    const int errorInterval = Fgl.EsErrorInterval;
    Fgl = TFixedGLState();
    Fgl.LineForm = lineForm;
    Fgl.EsErrorInterval = errorInterval;
    // On this failure Started is still false, so there is nothing to shut down.
    if (!getProc || !LoadFglEs(Fgl.Es, getProc)) return false;
    Fgl.Width = width;
    Fgl.Height = height;
    // Viewport and scissor both start as the whole surface: for 800 by 600 they end up with 800 in
    // element 2 and 600 in element 3.
    Fgl.A.Viewport[2] = Fgl.A.Scissor[2] = width;
    Fgl.A.Viewport[3] = Fgl.A.Scissor[3] = height;
    Fgl.ModelView.Top() = Fgl.Projection.Top() = FglIdentity();
    for (TFglMatrixStack& stack : Fgl.Texture)
        stack.Top() = FglIdentity();
    // Generated S starts from the plane (1, 0, 0, 0) and T from (0, 1, 0, 0), in object and eye
    // space alike. Only unit 0 is filled in by hand; the loop below copies it to every other unit.
    Fgl.A.Units[0].Gen[0].ObjectPlane[0] = Fgl.A.Units[0].Gen[0].EyePlane[0] = 1.0f;
    Fgl.A.Units[0].Gen[1].ObjectPlane[1] = Fgl.A.Units[0].Gen[1].EyePlane[1] = 1.0f;
    for (TFglUnit& unit : Fgl.A.Units)
        unit = Fgl.A.Units[0];

    Fgl.Vendor = "vellum";
    Fgl.Renderer = "FixedGL over " + EsString(GL_RENDERER);
    // The layer's own number comes first, where programs parse the version; the ES text follows in
    // brackets.
    Fgl.Version = "1.1 FixedGL (" + EsString(GL_VERSION) + ")";
    for (const char* name : kExtensionNames) {
        Fgl.ExtensionNames.push_back(name);
        // The separator is added only once the string has content, so the list has no leading or
        // trailing space.
        Fgl.Extensions += std::string(Fgl.Extensions.empty() ? "" : " ") + name;
    }
    Fgl.Es.GenVertexArrays(1, &Fgl.VertexArray);
    // The vertex array has to be bound before the index buffer, because ES records the element
    // array binding inside the bound vertex array.
    Fgl.Es.BindVertexArray(Fgl.VertexArray);
    Fgl.Es.GenBuffers(1, &Fgl.IndexBuffer);
    Fgl.Es.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, Fgl.IndexBuffer); // the vertex array keeps it
    Fgl.Es.GenBuffers(1, &Fgl.VertexBuffer);
    Fgl.Es.BindBuffer(GL_ARRAY_BUFFER, Fgl.VertexBuffer);
    // Client data arrives in tight rows: the layer repacks what the caller's unpack modes lay out.
    Fgl.Es.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    Fgl.Es.PixelStorei(GL_PACK_ALIGNMENT, 4);
    // Set before the first program is built, since FixedGLShutdown returns at once while Started
    // is false and the failure path below depends on it to release the ES objects.
    Fgl.Started = true;
    FglResetEsState();
    // A context that cannot build the simplest variant cannot draw anything.
    if (!FglProgramFor(fpcTriangles)) {
        FixedGLShutdown();
        return false;
    }
    // Compiled now, a variant costs the start-up some milliseconds; met mid-show, it would stall a frame.
    FixedGLPrepareVariants(kFglShowVariants);
    // Makes the next glGetError ask ES, so an error raised during the setup is not passed over.
    Fgl.EsTouched = true;
    return true;
}

// Needs the ES context to be usable still, as it deletes ES objects. Calling it twice, or before a
// start, does nothing.
void FixedGLShutdown(void) {
    if (!Fgl.Started) return;
    // Collected geometry is dropped, not drawn.
    Fgl.Pending = TFglBatch();
    FglShutdownPrograms();
    // Only entries with a nonzero EsName have an ES object to delete; the others are just
    // forgotten.
    for (auto& entry : Fgl.Textures)
        if (entry.second.EsName) Fgl.Es.DeleteTextures(1, &entry.second.EsName);
    Fgl.Textures.clear();
    for (auto& entry : Fgl.Buffers)
        if (entry.second.EsName) Fgl.Es.DeleteBuffers(1, &entry.second.EsName);
    Fgl.Buffers.clear();
    // Unbound before deletion so that the context is not left with the layer's vertex array or
    // vertex buffer current.
    Fgl.Es.BindVertexArray(0);
    Fgl.Es.BindBuffer(GL_ARRAY_BUFFER, 0);
    Fgl.Es.DeleteBuffers(1, &Fgl.VertexBuffer);
    Fgl.Es.DeleteBuffers(1, &Fgl.IndexBuffer);
    Fgl.Es.DeleteVertexArrays(1, &Fgl.VertexArray);
    Fgl.Started = false;
}

// A linear search by exact, case-sensitive name, "gl" prefix included. An unknown name gives
// nullptr, and since the table is static the lookup works before FixedGLInit too.
void* FixedGLGetProcAddress(const char* name) {
    if (!name) return nullptr;
    for (const TFglName& entry : kNames)
        if (std::strcmp(entry.Name, name) == 0) return entry.Entry;
    return nullptr;
}

//----------------------------------------------------------------------------------------------------------
// [SECTION] Errors and reports

void FglUncovered(const char* call, const char* what, long value) {
    // The key joins call, kind and value, so each combination is logged once. Enabling
    // GL_TEXTURE_GEN_R gives "glEnable:capability:3170" as the key, while the log shows the same
    // value as 0xC62.
    std::string key = std::string(call) + ":" + what + ":" + std::to_string(value);
    if (!Fgl.Reported.insert(key).second) return;
    Log("fixedgl", "%s: %s 0x%lX is not covered by the layer; ignored", call, what, value);
}

// Guards the calls that go through the ES pointers, which are loaded only by FixedGLInit. The
// message appears once per call name, so a render loop cannot flood the log.
bool FglReady(const char* call) {
    if (Fgl.Started) return true;
    if (Fgl.Reported.insert(std::string(call) + ":not started").second)
        Log("fixedgl", "%s called before FixedGLInit (or after FixedGLShutdown); ignored", call);
    return false;
}

void FglApproximated(const char* call, const char* how) {
    if (!Fgl.Reported.insert(std::string(call) + ":" + how).second) return;
    Log("fixedgl", "%s: %s", call, how);
}

// The first error is kept until glGetError reads it; later ones are dropped meanwhile, as with a
// GL error flag.
void FglSetError(GLenum error) {
    if (Fgl.Error == GL_NO_ERROR) Fgl.Error = error;
}

// The layer's own error is returned first and cleared, without a flush or any ES call. Otherwise
// the pending batch is flushed, so that errors from its drawing can show up in this answer.
GLenum fgl_glGetError(void) {
    if (Fgl.Error != GL_NO_ERROR) {
        const GLenum error = Fgl.Error;
        Fgl.Error = GL_NO_ERROR;
        return error;
    }
    FglFlush();
    // Reading ES's flag is a round trip in a browser: only after ES was given work, and no more often than
    // the program asked.
    if (!Fgl.Started || !Fgl.EsTouched) return GL_NO_ERROR;
#ifdef NDEBUG
    if (Fgl.EsErrorInterval > 0) {
        const int64_t now = ReadPerformanceCounter();
        // The interval is converted from milliseconds to counter ticks: a frequency of 1000000 and
        // an interval of 250 give 250000 ticks.
        const int64_t interval = ReadPerformanceFrequency() * Fgl.EsErrorInterval / 1000;
        // A read time of 0 means that ES has not been asked yet, so the first read is not held
        // back. Returning here leaves EsTouched set, which postpones the ES error to a later call
        // instead of losing it.
        if (Fgl.EsErrorReadAt != 0 && now - Fgl.EsErrorReadAt < interval) return GL_NO_ERROR;
        Fgl.EsErrorReadAt = now;
    }
#endif
    Fgl.EsTouched = false;
    ++Fgl.Counters.Queries;
    return Fgl.Es.GetError();
}

// Zero, which negative values also become, turns the spacing off: glGetError then asks ES whenever
// ES has been given work.
void FixedGLSetEsErrorInterval(int milliseconds) {
    Fgl.EsErrorInterval = milliseconds > 0 ? milliseconds : 0;
}

void FixedGLSetLineForm(TFixedGLLineForm form) {
    FglChange(); // a batch holds lines of one form
    Fgl.LineForm = form;
}

//----------------------------------------------------------------------------------------------------------
// [SECTION] Switches

namespace {

// The flag a capability switches, or nullptr when the layer does not cover it.
bool* EnableFlag(GLenum cap) {
    // Texture capabilities resolve to the unit active at the time of the call, so glActiveTexture
    // decides which unit a later glEnable(GL_TEXTURE_2D) switches.
    TFglAttribs& a = Fgl.A;
    TFglUnit& unit = a.Units[a.ActiveUnit];
    switch (cap) {
    case GL_ALPHA_TEST:
        return &a.AlphaTest;
    case GL_BLEND:
        return &a.Blend;
    case GL_COLOR_MATERIAL:
        return &a.ColorMaterial;
    case GL_CULL_FACE:
        return &a.CullFace;
    case GL_DEPTH_TEST:
        return &a.DepthTest;
    case GL_DITHER:
        return &a.Dither;
    case GL_FOG:
        return &a.Fog;
    case GL_LIGHTING:
        return &a.Lighting;
    case GL_LIGHT0:
        return &a.Light0;
    case GL_LINE_SMOOTH:
        return &a.LineSmooth;
    case GL_POINT_SMOOTH:
        return &a.PointSmooth;
    case GL_SCISSOR_TEST:
        return &a.ScissorTest;
    case GL_STENCIL_TEST:
        return &a.StencilTest;
    case GL_TEXTURE_2D:
        return &unit.Enabled2D;
    case GL_TEXTURE_GEN_S:
        return &unit.Gen[0].Enabled;
    case GL_TEXTURE_GEN_T:
        return &unit.Gen[1].Enabled;
    case GL_TEXTURE_GEN_R:
        return &unit.Gen[2].Enabled;
    case GL_TEXTURE_GEN_Q:
        return &unit.Gen[3].Enabled;
    case GL_RASTERIZER_DISCARD:
        // This flag sits outside Fgl.A, so the attribute stack neither saves nor restores it.
        return &Fgl.RasterizerDiscard;
    default:
        return nullptr;
    }
}

// Capabilities the layer knows only switched off.
bool OffOnly(GLenum cap) {
    return cap == GL_STENCIL_TEST || cap == GL_TEXTURE_GEN_R || cap == GL_TEXTURE_GEN_Q;
}

} // namespace

void fgl_glEnable(GLenum cap) {
    bool* flag = EnableFlag(cap);
    if (!flag || OffOnly(cap)) {
        FglUncovered("glEnable", "capability", cap);
        return;
    }
    // A redundant switch returns before FglChange, so it does not disturb the current batch.
    if (*flag) return;
    FglChange();
    *flag = true;
    // Tracking starts with the current colour at once, without waiting for the next colour call.
    if (cap == GL_COLOR_MATERIAL) FglTrackMaterial();
}

// Unlike glEnable, this accepts the off-only capabilities, since they have flags. Capabilities
// without a flag are reported unless they are on the list of known harmless ones.
void fgl_glDisable(GLenum cap) {
    bool* flag = EnableFlag(cap);
    if (!flag) {
        // Switching off what the layer never does is harmless.
        if (cap != GL_NORMALIZE && cap != GL_POLYGON_SMOOTH && cap != GL_POLYGON_OFFSET_FILL &&
            cap != GL_LINE_STIPPLE && cap != GL_POLYGON_STIPPLE && cap != GL_COLOR_LOGIC_OP &&
            cap != GL_TEXTURE_1D && cap != GL_AUTO_NORMAL && (cap < GL_LIGHT1 || cap > GL_LIGHT7))
            FglUncovered("glDisable", "capability", cap);
        return;
    }
    if (!*flag) return;
    FglChange();
    *flag = false;
}

GLboolean fgl_glIsEnabled(GLenum cap) {
    bool* flag = EnableFlag(cap);
    if (!flag) {
        FglUncovered("glIsEnabled", "capability", cap);
        return GL_FALSE;
    }
    return *flag ? GL_TRUE : GL_FALSE;
}

//----------------------------------------------------------------------------------------------------------
// [SECTION] Attribute stacks

void fgl_glPushAttrib(GLbitfield mask) {
    if (Fgl.AttribStack.size() >= kFglAttribDepth) {
        FglSetError(GL_STACK_OVERFLOW);
        return;
    }
    Fgl.AttribStack.emplace_back(mask, Fgl.A);
}

// Restores only the groups named by the mask given at the push. Several switches belong to two
// groups and come back with either: a push with GL_ENABLE_BIT alone restores Blend but leaves
// later changes to the blend factors in place, while GL_COLOR_BUFFER_BIT restores both.
void fgl_glPopAttrib(void) {
    if (Fgl.AttribStack.empty()) {
        FglSetError(GL_STACK_UNDERFLOW);
        return;
    }
    FglChange();
    const GLbitfield mask = Fgl.AttribStack.back().first;
    // A reference into the top entry, which is why the entry is popped only at the very end.
    const TFglAttribs& s = Fgl.AttribStack.back().second;
    TFglAttribs& a = Fgl.A;
    if (mask & GL_CURRENT_BIT) {
        std::memcpy(a.Color, s.Color, sizeof a.Color);
        std::memcpy(a.Normal, s.Normal, sizeof a.Normal);
        std::memcpy(a.TexCoord, s.TexCoord, sizeof a.TexCoord);
    }
    if (mask & GL_POINT_BIT) a.PointSize = s.PointSize, a.PointSmooth = s.PointSmooth;
    if (mask & GL_LINE_BIT) a.LineWidth = s.LineWidth, a.LineSmooth = s.LineSmooth;
    if (mask & GL_POLYGON_BIT) a.CullFace = s.CullFace, a.CullMode = s.CullMode, a.FrontFace = s.FrontFace;
    if (mask & GL_PIXEL_MODE_BIT) {
        std::memcpy(a.PixelScale, s.PixelScale, sizeof a.PixelScale);
        std::memcpy(a.PixelBias, s.PixelBias, sizeof a.PixelBias);
        a.ReadBuffer = s.ReadBuffer;
    }
    // Material colours come back with the lighting switches and the colour-material settings that
    // may have overwritten them.
    if (mask & GL_LIGHTING_BIT) {
        a.Lighting = s.Lighting, a.Light0 = s.Light0, a.ColorMaterial = s.ColorMaterial;
        a.ColorMaterialFace = s.ColorMaterialFace, a.ColorMaterialMode = s.ColorMaterialMode;
        a.ShadeModel = s.ShadeModel;
        std::memcpy(a.MatAmbient, s.MatAmbient, sizeof a.MatAmbient);
        std::memcpy(a.MatDiffuse, s.MatDiffuse, sizeof a.MatDiffuse);
        std::memcpy(a.MatEmission, s.MatEmission, sizeof a.MatEmission);
    }
    if (mask & GL_FOG_BIT) {
        a.Fog = s.Fog, a.FogMode = s.FogMode, a.FogDensity = s.FogDensity;
        a.FogStart = s.FogStart, a.FogEnd = s.FogEnd;
        std::memcpy(a.FogColor, s.FogColor, sizeof a.FogColor);
    }
    if (mask & GL_DEPTH_BUFFER_BIT) {
        a.DepthTest = s.DepthTest, a.DepthFunc = s.DepthFunc, a.DepthMask = s.DepthMask;
        a.ClearDepth = s.ClearDepth;
    }
    if (mask & GL_STENCIL_BUFFER_BIT) a.StencilTest = s.StencilTest;
    // The scissor rectangle is not part of this group; it has its own bit further down.
    if (mask & GL_VIEWPORT_BIT) {
        std::memcpy(a.Viewport, s.Viewport, sizeof a.Viewport);
        std::memcpy(a.DepthRange, s.DepthRange, sizeof a.DepthRange);
    }
    // Only the selected mode is restored. The matrices live in stacks outside Fgl.A, so a push
    // does not save them.
    if (mask & GL_TRANSFORM_BIT) a.MatrixMode = s.MatrixMode;
    if (mask & GL_ENABLE_BIT) {
        a.AlphaTest = s.AlphaTest, a.Blend = s.Blend, a.ColorMaterial = s.ColorMaterial;
        a.CullFace = s.CullFace, a.DepthTest = s.DepthTest, a.Dither = s.Dither, a.Fog = s.Fog;
        a.Lighting = s.Lighting, a.Light0 = s.Light0, a.LineSmooth = s.LineSmooth;
        a.PointSmooth = s.PointSmooth, a.ScissorTest = s.ScissorTest, a.StencilTest = s.StencilTest;
        // All units are covered, not just the active one, but only their switches; bindings and
        // generation planes need GL_TEXTURE_BIT.
        for (int u = 0; u < kFglUnits; ++u) {
            a.Units[u].Enabled2D = s.Units[u].Enabled2D;
            for (int c = 0; c < 4; ++c)
                a.Units[u].Gen[c].Enabled = s.Units[u].Gen[c].Enabled;
        }
    }
    if (mask & GL_COLOR_BUFFER_BIT) {
        a.AlphaTest = s.AlphaTest, a.AlphaFunc = s.AlphaFunc, a.AlphaRef = s.AlphaRef;
        a.Blend = s.Blend, a.BlendSrc = s.BlendSrc, a.BlendDst = s.BlendDst, a.Dither = s.Dither;
        std::memcpy(a.ColorMask, s.ColorMask, sizeof a.ColorMask);
        std::memcpy(a.ClearColor, s.ClearColor, sizeof a.ClearColor);
    }
    if (mask & GL_HINT_BIT) std::memcpy(a.Hints, s.Hints, sizeof a.Hints);
    // Whole units are copied back, bindings and switches included, together with the choice of the
    // active unit.
    if (mask & GL_TEXTURE_BIT) {
        a.ActiveUnit = s.ActiveUnit;
        for (int u = 0; u < kFglUnits; ++u)
            a.Units[u] = s.Units[u];
    }
    if (mask & GL_SCISSOR_BIT) {
        a.ScissorTest = s.ScissorTest;
        std::memcpy(a.Scissor, s.Scissor, sizeof a.Scissor);
    }
    Fgl.AttribStack.pop_back();
}

// Works like glPushAttrib but on Fgl.C, the caller's array and pixel-store settings, with a stack
// of its own and the same depth limit.
void fgl_glPushClientAttrib(GLbitfield mask) {
    if (Fgl.ClientStack.size() >= kFglAttribDepth) {
        FglSetError(GL_STACK_OVERFLOW);
        return;
    }
    Fgl.ClientStack.emplace_back(mask, Fgl.C);
}

void fgl_glPopClientAttrib(void) {
    if (Fgl.ClientStack.empty()) {
        FglSetError(GL_STACK_UNDERFLOW);
        return;
    }
    const GLbitfield mask = Fgl.ClientStack.back().first;
    const TFglClient& s = Fgl.ClientStack.back().second;
    // The array buffer binding travels with the array descriptions, the pack buffer binding with
    // the pixel-store modes below.
    if (mask & GL_CLIENT_VERTEX_ARRAY_BIT) {
        Fgl.C.Vertex = s.Vertex, Fgl.C.Color = s.Color, Fgl.C.Normal = s.Normal;
        Fgl.C.TexCoord = s.TexCoord, Fgl.C.ArrayBuffer = s.ArrayBuffer;
    }
    if (mask & GL_CLIENT_PIXEL_STORE_BIT)
        Fgl.C.Pack = s.Pack, Fgl.C.Unpack = s.Unpack, Fgl.C.PackBuffer = s.PackBuffer;
    Fgl.ClientStack.pop_back();
}

//----------------------------------------------------------------------------------------------------------
// [SECTION] Fragment and raster state

namespace {

// Relies on the eight comparison constants being consecutive, from GL_NEVER at 0x200 to GL_ALWAYS
// at 0x207.
bool IsCompare(GLenum func) {
    return func >= GL_NEVER && func <= GL_ALWAYS;
}

// One list serves source and destination alike, so a factor accepted for one side is accepted for
// the other.
bool IsBlendFactor(GLenum f) {
    switch (f) {
    case GL_ZERO:
    case GL_ONE:
    case GL_SRC_COLOR:
    case GL_ONE_MINUS_SRC_COLOR:
    case GL_SRC_ALPHA:
    case GL_ONE_MINUS_SRC_ALPHA:
    case GL_DST_ALPHA:
    case GL_ONE_MINUS_DST_ALPHA:
    case GL_DST_COLOR:
    case GL_ONE_MINUS_DST_COLOR:
    case GL_SRC_ALPHA_SATURATE:
        return true;
    default:
        return false;
    }
}

float Clamp01(float v) {
    return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v;
}

// Gives each covered hint its fixed place in Fgl.A.Hints, or -1 for a target without one. A new
// target needs a free index that the array can hold.
int HintSlot(GLenum target) {
    switch (target) {
    case GL_PERSPECTIVE_CORRECTION_HINT:
        return 0;
    case GL_POINT_SMOOTH_HINT:
        return 1;
    case GL_LINE_SMOOTH_HINT:
        return 2;
    case GL_POLYGON_SMOOTH_HINT:
        return 3;
    case GL_FOG_HINT:
        return 4;
    default:
        return -1;
    }
}

} // namespace

// Only GL_SMOOTH is ever stored, so drawing cannot change here and no FglChange is needed; GL_FLAT
// is reported and ignored.
void fgl_glShadeModel(GLenum mode) {
    if (mode != GL_SMOOTH) {
        FglUncovered("glShadeModel", "mode", mode);
        return;
    }
    Fgl.A.ShadeModel = mode;
}

void fgl_glColorMaterial(GLenum face, GLenum mode) {
    if ((face != GL_FRONT && face != GL_FRONT_AND_BACK) ||
        (mode != GL_AMBIENT_AND_DIFFUSE && mode != GL_AMBIENT && mode != GL_DIFFUSE && mode != GL_EMISSION)) {
        // A bad face is reported in preference to a bad mode, so the logged value always matches
        // the word beside it.
        FglUncovered("glColorMaterial", face == GL_FRONT || face == GL_FRONT_AND_BACK ? "mode" : "face",
                     face == GL_FRONT || face == GL_FRONT_AND_BACK ? mode : face);
        return;
    }
    FglChange();
    Fgl.A.ColorMaterialFace = face;
    Fgl.A.ColorMaterialMode = mode;
    // Runs after the new mode is stored, so the materials it selects take the current colour
    // immediately.
    FglTrackMaterial();
}

// Copies the current colour into the materials chosen by the mode, and does nothing while the
// switch is off. Materials that are not selected keep their last value: after red under
// GL_AMBIENT_AND_DIFFUSE, switching to GL_DIFFUSE and tracking green leaves the ambient colour
// red.
void FglTrackMaterial() {
    TFglAttribs& a = Fgl.A;
    if (!a.ColorMaterial) return;
    const GLenum mode = a.ColorMaterialMode;
    if (mode == GL_AMBIENT || mode == GL_AMBIENT_AND_DIFFUSE)
        std::memcpy(a.MatAmbient, a.Color, sizeof a.Color);
    if (mode == GL_DIFFUSE || mode == GL_AMBIENT_AND_DIFFUSE)
        std::memcpy(a.MatDiffuse, a.Color, sizeof a.Color);
    if (mode == GL_EMISSION) std::memcpy(a.MatEmission, a.Color, sizeof a.Color);
}

void fgl_glFogf(GLenum pname, GLfloat param) {
    TFglAttribs& a = Fgl.A;
    switch (pname) {
    case GL_FOG_MODE: {
        // The mode arrives as a float, which holds these small constants exactly: GL_LINEAR is
        // 9729, passes as 9729.0 and converts back unchanged.
        const GLenum mode = static_cast<GLenum>(param);
        if (mode != GL_LINEAR && mode != GL_EXP && mode != GL_EXP2) {
            FglSetError(GL_INVALID_ENUM);
            return;
        }
        FglChange();
        a.FogMode = mode;
        return;
    }
    case GL_FOG_DENSITY:
        // Rejected before FglChange, so a bad value leaves both the state and the batch untouched.
        if (param < 0.0f) {
            FglSetError(GL_INVALID_VALUE);
            return;
        }
        FglChange();
        a.FogDensity = param;
        return;
    case GL_FOG_START:
        FglChange();
        a.FogStart = param;
        return;
    case GL_FOG_END:
        FglChange();
        a.FogEnd = param;
        return;
    default:
        FglUncovered("glFog", "parameter", pname);
    }
}

void fgl_glFogi(GLenum pname, GLint param) {
    fgl_glFogf(pname, static_cast<GLfloat>(param));
}

void fgl_glFogfv(GLenum pname, const GLfloat* params) {
    // Only GL_FOG_COLOR reads four floats; for other names one element is enough, and glFogf does
    // the checking.
    if (pname != GL_FOG_COLOR) {
        fgl_glFogf(pname, params[0]);
        return;
    }
    FglChange();
    for (int i = 0; i < 4; ++i)
        Fgl.A.FogColor[i] = Clamp01(params[i]);
}

void fgl_glAlphaFunc(GLenum func, GLclampf ref) {
    if (!IsCompare(func)) {
        FglSetError(GL_INVALID_ENUM);
        return;
    }
    FglChange();
    Fgl.A.AlphaFunc = func;
    // The reference is limited to 0..1 rather than rejected: 1.5 is stored as 1.0.
    Fgl.A.AlphaRef = Clamp01(ref);
}

void fgl_glBlendFunc(GLenum sfactor, GLenum dfactor) {
    // Both factors are checked before either is written, so a bad one cannot leave a half-updated
    // pair.
    if (!IsBlendFactor(sfactor) || !IsBlendFactor(dfactor)) {
        FglSetError(GL_INVALID_ENUM);
        return;
    }
    FglChange();
    Fgl.A.BlendSrc = sfactor;
    Fgl.A.BlendDst = dfactor;
}

void fgl_glDepthFunc(GLenum func) {
    if (!IsCompare(func)) {
        FglSetError(GL_INVALID_ENUM);
        return;
    }
    FglChange();
    Fgl.A.DepthFunc = func;
}

void fgl_glDepthMask(GLboolean flag) {
    FglChange();
    Fgl.A.DepthMask = flag != GL_FALSE;
}

// Each bound is clamped by itself and no order is imposed, so a reversed range such as (1, 0) is
// kept as given.
void fgl_glDepthRange(GLclampd nearVal, GLclampd farVal) {
    FglChange();
    Fgl.A.DepthRange[0] = Clamp01(static_cast<float>(nearVal));
    Fgl.A.DepthRange[1] = Clamp01(static_cast<float>(farVal));
}

void fgl_glColorMask(GLboolean r, GLboolean g, GLboolean b, GLboolean a) {
    FglChange();
    Fgl.A.ColorMask[0] = r != GL_FALSE, Fgl.A.ColorMask[1] = g != GL_FALSE;
    Fgl.A.ColorMask[2] = b != GL_FALSE, Fgl.A.ColorMask[3] = a != GL_FALSE;
}

// Stores nothing: filling both faces is the one covered combination, and other requests are only
// reported.
void fgl_glPolygonMode(GLenum face, GLenum mode) {
    if (face != GL_FRONT_AND_BACK || mode != GL_FILL)
        FglUncovered("glPolygonMode", face != GL_FRONT_AND_BACK ? "face" : "mode",
                     face != GL_FRONT_AND_BACK ? face : mode);
}

namespace {
// The factor already contained in Fgl.A.PointSize and Fgl.A.LineWidth.
float PixelScale = 1.0f;
} // namespace

// Rescales the stored sizes by the ratio of new to old factor, so callers need not set them again.
// A width requested as 3 is stored as 6 at scale 2; changing to 1.5 gives 6 * 1.5 / 2 = 4.5, which
// is 3 * 1.5. The scale has to be above zero, because the next call divides by it.
void FixedGLSetPixelScale(float scale) {
    FglChange();
    Fgl.A.PointSize *= scale / PixelScale;
    Fgl.A.LineWidth *= scale / PixelScale;
    PixelScale = scale;
}

void fgl_glPointSize(GLfloat size) {
    // The check applies to the caller's size, before scaling.
    if (size <= 0.0f) {
        FglSetError(GL_INVALID_VALUE);
        return;
    }
    FglChange();
    Fgl.A.PointSize = size * PixelScale;
}

void fgl_glLineWidth(GLfloat width) {
    if (width <= 0.0f) {
        FglSetError(GL_INVALID_VALUE);
        return;
    }
    FglChange();
    Fgl.A.LineWidth = width * PixelScale;
}

void fgl_glHint(GLenum target, GLenum mode) {
    const int slot = HintSlot(target);
    if (slot < 0) {
        FglUncovered("glHint", "target", target);
        return;
    }
    if (mode != GL_FASTEST && mode != GL_NICEST && mode != GL_DONT_CARE) {
        FglSetError(GL_INVALID_ENUM);
        return;
    }
    // Recorded without FglChange, so setting a hint does not interrupt a batch.
    Fgl.A.Hints[slot] = mode;
}

// Negative sizes are refused, but a negative origin is allowed. The rectangle is only recorded
// here; no ES call is made.
void fgl_glViewport(GLint x, GLint y, GLsizei width, GLsizei height) {
    if (width < 0 || height < 0) {
        FglSetError(GL_INVALID_VALUE);
        return;
    }
    FglChange();
    Fgl.A.Viewport[0] = x, Fgl.A.Viewport[1] = y, Fgl.A.Viewport[2] = width, Fgl.A.Viewport[3] = height;
}

void fgl_glScissor(GLint x, GLint y, GLsizei width, GLsizei height) {
    if (width < 0 || height < 0) {
        FglSetError(GL_INVALID_VALUE);
        return;
    }
    FglChange();
    Fgl.A.Scissor[0] = x, Fgl.A.Scissor[1] = y, Fgl.A.Scissor[2] = width, Fgl.A.Scissor[3] = height;
}

// No FglChange is needed: glClear flushes earlier drawing before it applies the clear values.
void fgl_glClearColor(GLclampf r, GLclampf g, GLclampf b, GLclampf a) {
    Fgl.A.ClearColor[0] = Clamp01(r), Fgl.A.ClearColor[1] = Clamp01(g);
    Fgl.A.ClearColor[2] = Clamp01(b), Fgl.A.ClearColor[3] = Clamp01(a);
}

void fgl_glClearDepth(GLclampd depth) {
    Fgl.A.ClearDepth = Clamp01(static_cast<float>(depth));
}

void fgl_glClear(GLbitfield mask) {
    if (!FglReady("glClear")) return;
    // A single unknown bit rejects the whole call, so nothing is cleared, not even the valid
    // buffers named with it.
    if (mask & ~GLbitfield(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT |
                           GL_ACCUM_BUFFER_BIT)) {
        FglSetError(GL_INVALID_VALUE);
        return;
    }
    // The accumulation bit is legal but not covered, so it is logged and then masked out: colour
    // plus accumulation clears the colour buffer alone.
    if (mask & GL_ACCUM_BUFFER_BIT) FglUncovered("glClear", "buffer", GL_ACCUM_BUFFER_BIT);
    // Drawing issued before the clear has to reach ES first, or it would land on top of the
    // cleared picture.
    FglFlush();
    FglApplyClearState();
    Fgl.Es.Clear(mask & (GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT));
    Fgl.EsTouched = true;
}

void fgl_glFinish(void) {
    if (!FglReady("glFinish")) return;
    // The batch held by the layer has to be handed over first, as ES can only wait for work it has
    // received.
    FglFlush();
    Fgl.Es.Finish();
}

void fgl_glFlush(void) {
    if (!FglReady("glFlush")) return;
    FglFlush();
    Fgl.Es.Flush();
}

//----------------------------------------------------------------------------------------------------------
// [SECTION] Queries

void fgl_glGetIntegerv(GLenum pname, GLint* params) {
    const TFglAttribs& a = Fgl.A;
    switch (pname) {
    case GL_VIEWPORT:
        for (int i = 0; i < 4; ++i)
            params[i] = a.Viewport[i];
        return;
    case GL_SCISSOR_BOX:
        for (int i = 0; i < 4; ++i)
            params[i] = a.Scissor[i];
        return;
    case GL_MAX_TEXTURE_UNITS_ARB:
        params[0] = kFglUnits;
        return;
    case GL_MAX_TEXTURE_SIZE:
        if (!FglReady("glGetIntegerv")) return;
        Fgl.Es.GetIntegerv(GL_MAX_TEXTURE_SIZE, params);
        ++Fgl.Counters.Queries;
        return;
    case GL_MATRIX_MODE:
        params[0] = static_cast<GLint>(a.MatrixMode);
        return;
    case GL_ACTIVE_TEXTURE_ARB:
        // The unit index is turned back into its GL constant, so unit 1 is returned as
        // GL_TEXTURE0_ARB + 1.
        params[0] = static_cast<GLint>(GL_TEXTURE0_ARB + a.ActiveUnit);
        return;
    case GL_TEXTURE_BINDING_2D:
        params[0] = static_cast<GLint>(a.Units[a.ActiveUnit].Binding);
        return;
    case GL_NUM_EXTENSIONS:
        params[0] = static_cast<GLint>(Fgl.ExtensionNames.size());
        return;
    default:
        FglUncovered("glGetIntegerv", "name", pname);
    }
}

// The name is checked before the started state, so an unknown name sets an error even while the
// layer is stopped. The returned pointer refers to a string inside Fgl, which the next FixedGLInit
// replaces.
const GLubyte* fgl_glGetString(GLenum name) {
    const std::string* text = nullptr;
    switch (name) {
    case GL_VENDOR:
        text = &Fgl.Vendor;
        break;
    case GL_RENDERER:
        text = &Fgl.Renderer;
        break;
    case GL_VERSION:
        text = &Fgl.Version;
        break;
    case GL_EXTENSIONS:
        text = &Fgl.Extensions;
        break;
    default:
        FglSetError(GL_INVALID_ENUM);
        return nullptr;
    }
    if (!Fgl.Started) return nullptr;
    return reinterpret_cast<const GLubyte*>(text->c_str());
}

const GLubyte* fgl_glGetStringi(GLenum name, GLuint index) {
    if (name != GL_EXTENSIONS) {
        FglSetError(GL_INVALID_ENUM);
        return nullptr;
    }
    // The index is unsigned, so this one comparison also catches a negative number passed by the
    // caller.
    if (index >= Fgl.ExtensionNames.size()) {
        FglSetError(GL_INVALID_VALUE);
        return nullptr;
    }
    return reinterpret_cast<const GLubyte*>(Fgl.ExtensionNames[index].c_str());
}
