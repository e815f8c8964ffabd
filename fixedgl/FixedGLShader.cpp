// Shader variants: a key from the state that changes the shader's code, GLSL ES 3.00 written for it,
// programs cached by key; and the flush that draws a batch with one.
#include "fixedgl/FixedGLState.h"

#include "platform/Log.h"

#include <cmath>
#include <cstring>
#include <string>
#include <type_traits>

//----------------------------------------------------------------------------------------------------------
// [SECTION] Keys

static_assert(std::has_unique_object_representations_v<TFglVariant>, "a variant's bytes are its key");

namespace {

// What a texture coordinate's generator means to the shader. The mode of a disabled generator is
// dropped, so changing it makes no new variant; an enabled one that is neither of the linear modes
// counts as a sphere map.
TFglGen GenOf(const TFglTexGen& gen) {
    if (!gen.Enabled) return fglGenNone;
    return gen.Mode == GL_OBJECT_LINEAR ? fglGenObject : gen.Mode == GL_EYE_LINEAR ? fglGenEye : fglGenSphere;
}

uint16_t Enum(GLenum value) {
    return static_cast<uint16_t>(value);
}

} // namespace

// Reads the current state into a key. A setting goes in only when the shader text depends on it:
// what a disabled feature is set to is not copied, and numbers such as the fog range, the alpha
// reference or the combiner scales travel as uniforms. Two states that need the same shader thus
// share one program, and copying a setting the shader ignores would only compile the same text
// again.
TFglVariant FglVariantFor(TFglPrimClass primClass) {
    const TFglAttribs& a = Fgl.A;
    const TFglLayout layout = FglLayoutFor(primClass);
    TFglVariant v;
    v.Class = static_cast<uint8_t>(primClass);
    // Only wide lines and points have a smooth form in the shaders, so GL_LINE_SMOOTH does not
    // split the variants of triangles or of ES lines.
    v.Smooth = primClass == fpcWideLines ? a.LineSmooth : primClass == fpcPoints ? a.PointSmooth : 0;
    v.Lighting = a.Lighting;
    if (a.Lighting) {
        v.Light0 = a.Light0;
        v.ColorMaterialMode = a.ColorMaterial ? Enum(a.ColorMaterialMode) : 0;
    }
    v.Fog = a.Fog;
    if (a.Fog) v.FogMode = Enum(a.FogMode);
    // 0 stands for no alpha test, which no comparison function can be mistaken for, GL_NEVER being
    // 0x200.
    v.AlphaFunc = a.AlphaTest ? Enum(a.AlphaFunc) : 0;
    v.Normal = layout.Normal;
    for (int u = 0; u < kFglUnits; ++u) {
        // FglUnitTexture is followed only for units the layout takes, and a skipped unit's
        // settings stay out of the key.
        if (!layout.Tex[u]) continue;
        const TFglUnit& unit = a.Units[u];
        TFglVariant::TUnit& k = v.Units[u];
        k.On = 1;
        // The base format decides whether the environment touches colour, alpha or both, see
        // UnitEnvironment.
        k.BaseFormat = Enum(FglUnitTexture(u)->BaseFormat);
        k.GenS = GenOf(unit.Gen[0]);
        k.GenT = GenOf(unit.Gen[1]);
        const TFglTexEnv& env = unit.Env;
        k.Mode = Enum(env.Mode);
        // The combiner settings count in these two modes only; left over from earlier use under
        // GL_MODULATE, say, they would split the cache for nothing.
        if (env.Mode == GL_COMBINE_EXT || env.Mode == GL_COMBINE4_NV) {
            k.CombineRGB = Enum(env.CombineRGB);
            k.CombineAlpha = Enum(env.CombineAlpha);
            for (int i = 0; i < 4; ++i) {
                k.SourceRGB[i] = Enum(env.SourceRGB[i]);
                k.SourceAlpha[i] = Enum(env.SourceAlpha[i]);
                k.OperandRGB[i] = Enum(env.OperandRGB[i]);
                k.OperandAlpha[i] = Enum(env.OperandAlpha[i]);
            }
        }
    }
    return v;
}

namespace {

std::string KeyOf(const TFglVariant& variant) {
    // The length is passed because the bytes contain zeros, at which a plain C string would end.
    return std::string(reinterpret_cast<const char*>(&variant), sizeof variant);
}

//----------------------------------------------------------------------------------------------------------
// [SECTION] GLSL

std::string Unit(const char* name, int u) {
    return name + std::to_string(u);
}

// Indexed by function minus GL_NEVER, so the order is that of the GL constants: GL_LESS (0x201) is
// entry 1, GL_GEQUAL (0x206) entry 6. `a` is the fragment's alpha and `r` the reference.
const char* kCompare[] = {"false", "a < r", "a == r", "a <= r", "a > r", "a != r", "a >= r", "true"};

std::string VertexShader(const TFglVariant& v, const TFglLayout& layout) {
    const TFglPrimClass primClass = static_cast<TFglPrimClass>(v.Class);
    // The text is put together in the order it runs: inputs and uniforms, eye position, colour,
    // texture coordinates, clip position and, for lines drawn as quads, the corner's final place.
    // FglVariant fields and the layout must describe the same draw, since each decides parts of
    // the text that refer to the other's variables.
    std::string s = "#version 300 es\nprecision highp float;\n";
    // A line's corner holds both ends: inputs at location n (end 0) and n + 7 (end 1).
    auto input = [&](int location, const char* type, const std::string& name) {
        if (!layout.Line) {
            s += "layout(location = " + std::to_string(location) + ") in " + type + " " + name + ";\n";
            return;
        }
        s += "layout(location = " + std::to_string(location) + ") in " + type + " " + name + "0;\n";
        // One end takes locations 0 to 6: position, colour, normal and four texture coordinates.
        // The other end therefore starts at 7, and the corner gets 14. SetAttributes and
        // EnableAttributes rely on the same numbers.
        s += "layout(location = " + std::to_string(location + 7) + ") in " + type + " " + name + "1;\n";
    };
    input(0, "vec4", "aPos");
    input(1, "vec4", "aColor");
    if (layout.Normal) input(2, "vec3", "aNormal");
    for (int u = 0; u < kFglUnits; ++u)
        if (layout.Tex[u]) {
            input(3 + u, "vec4", Unit("aTex", u));
            s += "uniform mat4 " + Unit("uTexMatrix", u) + ";\nuniform vec4 " + Unit("uObjPlane", u) +
                 "[2];\nuniform vec4 " + Unit("uEyePlane", u) + "[2];\nout vec4 " + Unit("vTex", u) + ";\n";
        }
    if (layout.Line) s += "layout(location = 14) in vec2 aCorner;\nout vec3 vLine;\n";
    if (v.Lighting) s += "uniform vec4 uMatAmbient, uMatDiffuse, uMatEmission;\n";
    // Declared whether or not this variant uses them. One that ends up unused has location -1 in
    // Build, and SetUniforms tests for that.
    s += "uniform mat4 uModelView, uProjection;\nuniform mat3 uNormalMatrix;\nuniform vec4 uViewport;\n"
         "uniform float uLineWidth, uPointSize;\nout vec4 vColor;\nout float vFog;\n"
         "void main() {\n";
    if (layout.Line) {
        // This corner's end, and the other end's position.
        auto pick = [&](const char* type, const std::string& name) {
            // Gives a local variable the plain input name, for example vec4 aPos = aCorner.y < 0.5
            // ? aPos0 : aPos1, so the code that follows is the same text for lines and for
            // everything else.
            s += std::string("    ") + type + " " + name + " = aCorner.y < 0.5 ? " + name + "0 : " + name +
                 "1;\n";
        };
        pick("vec4", "aPos");
        pick("vec4", "aColor");
        if (layout.Normal) pick("vec3", "aNormal");
        for (int u = 0; u < kFglUnits; ++u)
            if (layout.Tex[u]) pick("vec4", Unit("aTex", u));
        s += "    vec4 aOther = aCorner.y < 0.5 ? aPos1 : aPos0;\n";
    }
    s += "    vec4 eye = uModelView * aPos;\n";
    // Not normalised afterwards: under a scaling modelview the light sees the length the matrix
    // leaves, as OpenGL does with GL_NORMALIZE off.
    if (layout.Normal) s += "    vec3 normal = uNormalMatrix * aNormal;\n";
    if (v.Lighting) {
        // GL_LIGHT0 and the material at OpenGL's defaults; colour material replaces what its mode names.
        const GLenum mode = v.ColorMaterialMode;
        const std::string color = "clamp(aColor, 0.0, 1.0)";
        s += "    vec4 ma = " +
             (mode == GL_AMBIENT_AND_DIFFUSE || mode == GL_AMBIENT ? color : "uMatAmbient") + ";\n";
        s += "    vec4 md = " +
             (mode == GL_AMBIENT_AND_DIFFUSE || mode == GL_DIFFUSE ? color : "uMatDiffuse") + ";\n";
        s += "    vec4 me = " + (mode == GL_EMISSION ? color : "uMatEmission") + ";\n";
        // 0.2 is the default light model's ambient. Light 0 shines along +z in eye space with
        // white diffuse light, and the default material has no specular part. With ambient 0.2,
        // diffuse 0.8, no emission and a normal of (0, 0, 1) each channel is 0.04 + 0.8 = 0.84.
        // Alpha comes from the diffuse colour alone.
        s += "    vec3 lit = me.rgb + 0.2 * ma.rgb;\n";
        if (v.Light0) s += "    lit += max(dot(normal, vec3(0.0, 0.0, 1.0)), 0.0) * md.rgb;\n";
        s += "    vColor = vec4(clamp(lit, 0.0, 1.0), md.a);\n";
    } else {
        s += "    vColor = clamp(aColor, 0.0, 1.0);\n";
    }
    for (int u = 0; u < kFglUnits; ++u) {
        if (!layout.Tex[u]) continue;
        const TFglGen gen[2] = {static_cast<TFglGen>(v.Units[u].GenS), static_cast<TFglGen>(v.Units[u].GenT)};
        // Each unit gets a block of its own, so tc, r, m and sphere can be declared again for the
        // next one.
        s += "    {\n        vec4 tc = " + Unit("aTex", u) + ";\n";
        // Uses `normal`, which exists only when the layout carries normals. Seen head on, a view
        // direction of (0, 0, -1) and a normal of (0, 0, 1) reflect to (0, 0, 1); m is then 4 and
        // the coordinate (0.5, 0.5), the middle of the map.
        if (gen[0] == fglGenSphere || gen[1] == fglGenSphere)
            s += "        vec3 r = reflect(normalize(eye.xyz), normal);\n"
                 "        float m = 2.0 * sqrt(r.x * r.x + r.y * r.y + (r.z + 1.0) * (r.z + 1.0));\n"
                 "        vec2 sphere = r.xy / m + 0.5;\n";
        // Only s and t can be generated; r and q keep what came with the vertex. An object plane
        // is applied to the position as given, an eye plane to the position after the modelview
        // matrix.
        for (int c = 0; c < 2; ++c) {
            const std::string component = c == 0 ? "tc.s" : "tc.t";
            switch (gen[c]) {
            case fglGenObject:
                s += "        " + component + " = dot(" + Unit("uObjPlane", u) + "[" + std::to_string(c) +
                     "], aPos);\n";
                break;
            case fglGenEye:
                s += "        " + component + " = dot(" + Unit("uEyePlane", u) + "[" + std::to_string(c) +
                     "], eye);\n";
                break;
            case fglGenSphere:
                s += "        " + component + " = sphere." + (c == 0 ? "x" : "y") + ";\n";
                break;
            default:
                break;
            }
        }
        // The texture matrix acts on generated coordinates too, so it comes after the switch. q is
        // kept, and the fragment shader divides by it.
        s += "        " + Unit("vTex", u) + " = " + Unit("uTexMatrix", u) + " * tc;\n    }\n";
    }
    s += "    vFog = abs(eye.z);\n    vec4 clip = uProjection * eye;\n";
    // Each corner runs this from its own end: `clip` is that end, `other` the far one. The
    // near-plane cut (d0, d1) comes first so that the later division by w is not done behind the
    // eye. A line wholly outside goes to z = -2 with w = 1, which ES clips away. For the sides, t0
    // is how far this end moves towards the other: from x = -3 to x = 1 at w = 1, e0 = -2 and e1 =
    // 2, so t0 = 0.5 and the end lands on x = -1.
    if (layout.Line) {
        // The quad of a line in window space, as the reference rasteriser builds it: a smooth line is
        // widened by half a pixel on every side and carries its distances to the edges; a wide aliased
        // line is offset along the minor axis by whole pixels.
        s += "    vec4 other = uProjection * (uModelView * aOther);\n"
             "    float d0 = clip.z + clip.w, d1 = other.z + other.w;\n"
             "    if (d0 < 0.0 && d1 < 0.0) { gl_Position = vec4(0.0, 0.0, -2.0, 1.0); vLine = vec3(0.0); "
             "return; }\n"
             "    if (d0 < 0.0) clip = mix(clip, other, d0 / (d0 - d1));\n"
             "    else if (d1 < 0.0) other = mix(other, clip, d1 / (d1 - d0));\n"
             // Cut to the view's sides before widening, as the reference clips a line: one just off the
             // screen leaves no fringe on it, and a cut end takes the colour there.
             "    vec4 c0 = clip, c1 = other;\n"
             "    float t0 = 0.0, t1 = 1.0;\n"
             "    for (int i = 0; i < 4; ++i) {\n"
             "        float sgn = (i & 1) == 0 ? 1.0 : -1.0;\n"
             "        float e0 = c0.w + sgn * (i < 2 ? c0.x : c0.y), e1 = c1.w + sgn * (i < 2 ? c1.x : "
             "c1.y);\n"
             "        if (e0 < 0.0 && e1 < 0.0) t0 = 2.0;\n"
             "        else if (e0 < 0.0) t0 = max(t0, e0 / (e0 - e1));\n"
             "        else if (e1 < 0.0) t1 = min(t1, e0 / (e0 - e1));\n"
             "    }\n"
             "    if (t0 > t1) { gl_Position = vec4(0.0, 0.0, -2.0, 1.0); vLine = vec3(0.0); return; }\n"
             "    clip = mix(c0, c1, t0);\n"
             "    other = mix(c0, c1, t1);\n";
        // t0 is 0 for an end that was not cut, and the mix then leaves its colour alone.
        if (!v.Lighting)
            s += "    vColor = mix(vColor, clamp(aCorner.y < 0.5 ? aColor1 : aColor0, 0.0, 1.0), t0);\n";
        // Positions become pixels relative to the viewport's centre: (0.5, -1) in an 800 by 600
        // viewport is (200, -300). `d` runs from the first end to the second at every corner, so
        // `perp` points to the same side at both ends and the quad does not twist. A line of no
        // length takes the x direction instead of dividing by zero.
        s += "    vec2 halfSize = 0.5 * uViewport.zw;\n"
             "    vec2 here = clip.xy / clip.w * halfSize, there = other.xy / other.w * halfSize;\n"
             "    bool first = aCorner.y < 0.5;\n"
             "    vec2 d = first ? there - here : here - there;\n"
             "    float len = length(d);\n"
             "    vec2 dir = len > 0.0 ? d / len : vec2(1.0, 0.0);\n"
             "    vec2 perp = vec2(-dir.y, dir.x);\n";
        // Smooth: vLine holds the signed distance across, the one along, and the half length; hw
        // must equal uLineHalfWidth in SetUniforms. Otherwise the width is rounded, 2.4 to 2 and
        // anything lower than 1 to 1, and a y-major line swaps its axes so one path serves both.
        // Drawn from x 2.25 to 6.25 at y 5.5, the start lies in its diamond (xs = 2) and so does
        // the end, whose pixel is then left out (xe = 6): columns 2 to 5 are filled.
        if (v.Smooth)
            s += "    float hw = 0.5 * uLineWidth + 0.5, hl = 0.5 * len + 0.5;\n"
                 "    here += (first ? -0.5 : 0.5) * dir + aCorner.x * hw * perp;\n"
                 "    vLine = vec3(aCorner.x * hw, first ? -hl : hl, hl);\n";
        else
            // Columns (of an x-major line) from the start's to the end's by the diamond-exit rule: the start
            // pixel is drawn when the line leaves its diamond, the end pixel when it leaves its own.
            s += "    float hw = 0.5 * max(1.0, floor(uLineWidth + 0.5));\n"
                 "    bool xMajor = abs(d.x) >= abs(d.y);\n"
                 "    vec2 origin = uViewport.xy + halfSize;\n"
                 "    vec2 a = (first ? here : there) + origin, b = (first ? there : here) + origin;\n"
                 "    if (!xMajor) { a = a.yx; b = b.yx; }\n"
                 "    float dx = b.x - a.x, slope = dx != 0.0 ? (b.y - a.y) / dx : 0.0;\n"
                 "    vec2 fa = a - floor(a) - 0.5, fb = b - floor(b) - 0.5;\n"
                 "    bool drawA = abs(fa.x) + abs(fa.y) < 0.5 || (dx > 0.0 ? fa.x < 0.0 : fa.x > 0.0);\n"
                 "    bool drawB = !(abs(fb.x) + abs(fb.y) < 0.5) && (dx > 0.0 ? fb.x > 0.0 : fb.x < 0.0);\n"
                 "    float xs = floor(a.x) + (dx > 0.0 ? (drawA ? 0.0 : 1.0) : (drawA ? 1.0 : 0.0));\n"
                 "    float xe = floor(b.x) + (dx > 0.0 ? (drawB ? 1.0 : 0.0) : (drawB ? 0.0 : 1.0));\n"
                 "    if (dx > 0.0 ? xe < xs : xe > xs) xe = xs;\n"
                 "    vec2 p = first ? vec2(xs, a.y + (xs - a.x) * slope) : vec2(xe, b.y + (xe - b.x) * "
                 "slope);\n"
                 "    p.y += aCorner.x * hw;\n"
                 "    here = (xMajor ? p : p.yx) - origin;\n"
                 "    vLine = vec3(0.0);\n";
        // Scaled by w again, so that the division by w brings the corner back to the pixel chosen
        // above while depth keeps its clip value.
        s += "    clip = vec4(here / halfSize * clip.w, clip.z, clip.w);\n";
    }
    if (primClass == fpcPoints) s += "    gl_PointSize = uPointSize;\n";
    s += "    gl_Position = clip;\n}\n";
    return s;
}

// The value of one combiner argument: `source` and `operand` for colour (rgb) or alpha.
std::string CombinerArgument(int u, GLenum source, GLenum operand, bool alpha) {
    // `t` is this unit's own texel, texN the one of unit N, and `prev` the result of the units
    // before, which is vColor for the first.
    std::string value;
    if (source == GL_TEXTURE)
        value = "t";
    else if (source >= GL_TEXTURE0_ARB && source < GL_TEXTURE0_ARB + kFglUnits)
        value = Unit("tex", static_cast<int>(source - GL_TEXTURE0_ARB));
    else if (source == GL_CONSTANT_EXT)
        value = Unit("uEnvColor", u);
    else if (source == GL_PRIMARY_COLOR_EXT)
        value = "vColor";
    else if (source == GL_PREVIOUS_EXT)
        value = "prev";
    else
        value = "vec4(0.0)";
    // Alpha arguments read the alpha channel whatever the operand. The result is a vec3 in both
    // cases, and UnitEnvironment takes .x of it for alpha. GL_TEXTURE with GL_ONE_MINUS_SRC_COLOR
    // gives "(1.0 - t.rgb)" for colour and "(1.0 - vec3(t.a))" for alpha.
    const bool fromAlpha = operand == GL_SRC_ALPHA || operand == GL_ONE_MINUS_SRC_ALPHA || alpha;
    const bool inverted = operand == GL_ONE_MINUS_SRC_COLOR || operand == GL_ONE_MINUS_SRC_ALPHA;
    std::string picked = fromAlpha ? "vec3(" + value + ".a)" : value + ".rgb";
    return inverted ? "(1.0 - " + picked + ")" : picked;
}

std::string CombinerFunction(GLenum function, const std::string* arg, bool four) {
    // The four-argument form is a sum of two products. Inverted arguments arrive in parentheses,
    // so they can be multiplied as they are; the sum returned here has none, and the caller adds
    // them before scaling.
    if (four) {
        const std::string sum = arg[0] + " * " + arg[1] + " + " + arg[2] + " * " + arg[3];
        return function == GL_ADD_SIGNED_EXT ? sum + " - 0.5" : sum;
    }
    switch (function) {
    case GL_REPLACE:
        return arg[0];
    case GL_MODULATE:
        return arg[0] + " * " + arg[1];
    case GL_ADD:
        return arg[0] + " + " + arg[1];
    case GL_ADD_SIGNED_EXT:
        return arg[0] + " + " + arg[1] + " - 0.5";
    case GL_INTERPOLATE_EXT:
        // The third argument is the weight of the first: 0.8 and 0.2 at weight 0.25 give 0.2 +
        // 0.15 = 0.35.
        return arg[0] + " * " + arg[2] + " + " + arg[1] + " * (1.0 - " + arg[2] + ")";
    default:
        return arg[0];
    }
}

std::string UnitEnvironment(const TFglVariant::TUnit& env, int u) {
    const GLenum format = env.BaseFormat;
    // A channel the texture's format lacks leaves the incoming value alone: a GL_RGB texture never
    // changes alpha, a GL_ALPHA one never changes colour outside the combiner modes.
    const bool hasColor = format != GL_ALPHA;
    const bool hasAlpha = format == GL_ALPHA || format == GL_LUMINANCE_ALPHA || format == GL_RGBA;
    std::string s = "    {\n        vec4 t = " + Unit("tex", u) +
                    ";\n        vec3 c = prev.rgb;\n        float a = prev.a;\n";
    switch (env.Mode) {
    case GL_REPLACE:
        if (hasColor) s += "        c = t.rgb;\n";
        if (hasAlpha) s += "        a = t.a;\n";
        break;
    case GL_MODULATE:
        if (hasColor) s += "        c *= t.rgb;\n";
        if (hasAlpha) s += "        a *= t.a;\n";
        break;
    case GL_DECAL:
        // Decal lays the texel over the colour by the texel's alpha, or replaces the colour when
        // there is none. The incoming alpha is kept.
        if (hasColor) s += hasAlpha ? "        c = mix(c, t.rgb, t.a);\n" : "        c = t.rgb;\n";
        break;
    case GL_BLEND:
        // The texel is the weight here, per channel: 0 keeps the incoming colour, 1 gives the
        // environment colour.
        if (hasColor) s += "        c = mix(c, " + Unit("uEnvColor", u) + ".rgb, t.rgb);\n";
        if (hasAlpha) s += "        a *= t.a;\n";
        break;
    case GL_ADD:
        if (hasColor) s += "        c += t.rgb;\n";
        if (hasAlpha) s += "        a *= t.a;\n";
        break;
    case GL_COMBINE_EXT:
    case GL_COMBINE4_NV: {
        // The combiner modes do not look at the format; their arguments say which channels are
        // read.
        const bool four = env.Mode == GL_COMBINE4_NV;
        std::string rgb[4], alpha[4];
        for (int i = 0; i < 4; ++i) {
            rgb[i] = CombinerArgument(u, env.SourceRGB[i], env.OperandRGB[i], false);
            alpha[i] = CombinerArgument(u, env.SourceAlpha[i], env.OperandAlpha[i], true) + ".x";
        }
        // The scale is applied ahead of the clamp at the end of the block, so 0.4 scaled by 4
        // reaches the next unit as 1.
        s += "        c = (" + CombinerFunction(env.CombineRGB, rgb, four) + ") * " + Unit("uScaleRGB", u) +
             ";\n";
        s += "        a = (" + CombinerFunction(env.CombineAlpha, alpha, four) + ") * " +
             Unit("uScaleAlpha", u) + ";\n";
        break;
    }
    default:
        break;
    }
    // `prev` carries the result to the next unit, clamped there and not only at the end. The
    // block's braces keep `t`, `c` and `a` local, which also leaves the name `a` free for the
    // alpha test.
    s += "        prev = clamp(vec4(c, a), 0.0, 1.0);\n    }\n";
    return s;
}

std::string FragmentShader(const TFglVariant& v, const TFglLayout& layout) {
    const TFglPrimClass primClass = static_cast<TFglPrimClass>(v.Class);
    std::string s = "#version 300 es\nprecision highp float;\nin vec4 vColor;\nin float vFog;\n"
                    "uniform vec4 uFog, uFogColor;\nuniform float uAlphaRef, uPointSize, "
                    "uLineHalfWidth;\nout vec4 fragColor;\n";
    if (layout.Line) s += "in vec3 vLine;\n";
    for (int u = 0; u < kFglUnits; ++u)
        if (layout.Tex[u])
            s += "in vec4 " + Unit("vTex", u) + ";\nuniform sampler2D " + Unit("uSampler", u) +
                 ";\nuniform vec4 " + Unit("uEnvColor", u) + ";\nuniform float " + Unit("uScaleRGB", u) +
                 ", " + Unit("uScaleAlpha", u) + ";\n";
    // The stages follow in a fixed order: texels, environments unit by unit, fog, line or point
    // coverage, alpha test. Coverage goes ahead of the alpha test, so the softened alpha of a
    // smooth line is what gets compared.
    s += "void main() {\n    vec4 prev = vColor;\n";
    // All texels are fetched before the first environment runs, because a combiner argument may
    // name the texture of a later unit.
    for (int u = 0; u < kFglUnits; ++u)
        if (layout.Tex[u])
            s += "    vec4 " + Unit("tex", u) + " = texture(" + Unit("uSampler", u) + ", " + Unit("vTex", u) +
                 ".xy / " + Unit("vTex", u) + ".w);\n";
    for (int u = 0; u < kFglUnits; ++u)
        if (layout.Tex[u]) s += UnitEnvironment(v.Units[u], u);
    s += "    vec4 color = prev;\n";
    // `f` is the share of the fragment's own colour: with linear fog from 10 to 50, a distance of
    // 20 gives (50 - 20) / 40 = 0.75. Alpha is left out of the mix.
    if (v.Fog) {
        // uFog: start, end, density
        if (v.FogMode == GL_LINEAR)
            s += "    float f = (uFog.y - vFog) / (uFog.y - uFog.x);\n";
        else if (v.FogMode == GL_EXP)
            s += "    float f = exp(-uFog.z * vFog);\n";
        else
            s += "    float f = exp(-(uFog.z * vFog) * (uFog.z * vFog));\n";
        s += "    color.rgb = mix(uFogColor.rgb, color.rgb, clamp(f, 0.0, 1.0));\n";
    }
    // Coverage across times coverage along. At width 2 uLineHalfWidth is 1.5, so alpha is full up
    // to half a pixel from the middle of the line and gone at 1.5 pixels.
    if (primClass == fpcWideLines && v.Smooth)
        s += "    color.a *= clamp(uLineHalfWidth - abs(vLine.x), 0.0, 1.0) * clamp(vLine.z - abs(vLine.y), "
             "0.0, 1.0);\n";
    if (primClass == fpcPoints && v.Smooth)
        // A round point, as the reference rasteriser smooths one: the pixels whose centres lie within the
        // radius, fully covered.
        s += "    vec2 fromCentre = gl_PointCoord * 2.0 - 1.0;\n"
             "    if (dot(fromCentre, fromCentre) > 1.0) discard;\n";
    if (v.AlphaFunc) {
        // kCompare gives the condition for keeping the fragment, hence the negation around it:
        // with GL_GEQUAL the line reads if (!(a >= r)) discard.
        const int func = static_cast<int>(v.AlphaFunc - GL_NEVER);
        s += "    float a = color.a, r = uAlphaRef;\n    if (!(" + std::string(kCompare[func]) +
             ")) discard;\n";
    }
    s += "    fragColor = color;\n}\n";
    return s;
}

//----------------------------------------------------------------------------------------------------------
// [SECTION] Programs

GLuint Compile(GLenum type, const std::string& source) {
    const GLuint shader = Fgl.Es.CreateShader(type);
    const GLchar* text = source.c_str();
    Fgl.Es.ShaderSource(shader, 1, &text, nullptr);
    Fgl.Es.CompileShader(shader);
    // Stays 0 if the query writes nothing, which then counts as a failure. On failure the shader
    // is deleted and 0 returned; otherwise the caller has to delete it.
    GLint ok = 0;
    Fgl.Es.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    ++Fgl.Counters.Queries;
    if (!ok) {
        char log[2048] = "";
        Fgl.Es.GetShaderInfoLog(shader, sizeof log, nullptr, log);
        Log("fixedgl", "a %s shader does not compile: %s\n%s",
            type == GL_VERTEX_SHADER ? "vertex" : "fragment", log, source.c_str());
        Fgl.Es.DeleteShader(shader);
        return 0;
    }
    return shader;
}

TFglProgram Build(const TFglVariant& variant) {
    // Returned without a Program when a shader fails to compile or the program to link. ProgramOf
    // keeps that result as well, so a broken variant is tried and logged once, not at each draw.
    TFglProgram p;
    ++Fgl.Counters.VariantCompiles;
    const TFglLayout layout = FglLayoutOf(variant);
    const GLuint vs = Compile(GL_VERTEX_SHADER, VertexShader(variant, layout));
    // The fragment shader is not attempted after a failed vertex shader, so fs being 0 covers both
    // failures, and only an existing vs needs deleting below.
    const GLuint fs = vs ? Compile(GL_FRAGMENT_SHADER, FragmentShader(variant, layout)) : 0;
    if (!fs) {
        if (vs) Fgl.Es.DeleteShader(vs);
        return p;
    }
    const GLuint program = Fgl.Es.CreateProgram();
    Fgl.Es.AttachShader(program, vs);
    Fgl.Es.AttachShader(program, fs);
    Fgl.Es.LinkProgram(program);
    // Attached shaders live on until the program goes, so after linking they can be deleted here
    // whether or not it worked.
    Fgl.Es.DeleteShader(vs);
    Fgl.Es.DeleteShader(fs);
    GLint ok = 0;
    Fgl.Es.GetProgramiv(program, GL_LINK_STATUS, &ok);
    ++Fgl.Counters.Queries;
    if (!ok) {
        char log[2048] = "";
        Fgl.Es.GetProgramInfoLog(program, sizeof log, nullptr, log);
        Log("fixedgl", "a shader variant does not link: %s", log);
        Fgl.Es.DeleteProgram(program);
        return p;
    }
    p.Program = program;
    // Gives -1 for a name this variant does not use. The lookups happen once per program, and the
    // draws use the stored locations.
    auto where = [&](const std::string& name) {
        ++Fgl.Counters.Queries;
        return Fgl.Es.GetUniformLocation(program, name.c_str());
    };
    p.ModelView = where("uModelView");
    p.Projection = where("uProjection");
    p.NormalMatrix = where("uNormalMatrix");
    p.MatAmbient = where("uMatAmbient");
    p.MatDiffuse = where("uMatDiffuse");
    p.MatEmission = where("uMatEmission");
    p.Fog = where("uFog");
    p.FogColor = where("uFogColor");
    p.AlphaRef = where("uAlphaRef");
    p.Viewport = where("uViewport");
    p.LineWidth = where("uLineWidth");
    p.LineHalfWidth = where("uLineHalfWidth");
    p.PointSize = where("uPointSize");
    for (int u = 0; u < kFglUnits; ++u) {
        p.TexMatrix[u] = where(Unit("uTexMatrix", u));
        p.ObjectPlane[u] = where(Unit("uObjPlane", u));
        p.EyePlane[u] = where(Unit("uEyePlane", u));
        p.Sampler[u] = where(Unit("uSampler", u));
        p.EnvColor[u] = where(Unit("uEnvColor", u));
        p.ScaleRGB[u] = where(Unit("uScaleRGB", u));
        p.ScaleAlpha[u] = where(Unit("uScaleAlpha", u));
    }
    // Uniform1i writes to the current program, so this one has to be made current first. The cache
    // is told, or UseProgramFor would compare against the wrong program.
    Fgl.Es.UseProgram(program);
    Fgl.Cache.Program = program;
    // Unit u's sampler reads texture unit u for the program's whole life, so SetUniforms need not
    // repeat this at each draw.
    for (int u = 0; u < kFglUnits; ++u)
        if (p.Sampler[u] >= 0) Fgl.Es.Uniform1i(p.Sampler[u], u);
    return p;
}

void SetUniforms(const TFglProgram& p, const TFglLayout& layout) {
    const TFglAttribs& a = Fgl.A;
    // The program has to be current already, as UseProgramFor sees to. Values are taken from the
    // state at the moment of the draw; a location of -1 skips the work of preparing a value nobody
    // reads.
    const TFglMatrix& modelView = Fgl.ModelView.Top();
    Fgl.Es.UniformMatrix4fv(p.ModelView, 1, GL_FALSE, modelView.m);
    Fgl.Es.UniformMatrix4fv(p.Projection, 1, GL_FALSE, Fgl.Projection.Top().m);
    if (p.NormalMatrix >= 0) {
        TFglMatrix inverse;
        // A modelview matrix without an inverse still draws, with normals left unturned.
        if (!FglInvert(modelView, inverse)) inverse = FglIdentity();
        // Inverse transpose of the upper 3 by 3 part, which keeps normals at right angles to a
        // surface under uneven scaling: a scale of 2 along x becomes 0.5 for the normal's x. Rows
        // and columns are swapped while copying because ES is told not to transpose.
        float normal[9];
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                normal[column * 3 + row] = inverse.m[row * 4 + column]; // transposed
        Fgl.Es.UniformMatrix3fv(p.NormalMatrix, 1, GL_FALSE, normal);
    }
    if (p.Viewport >= 0) {
        const float viewport[4] = {static_cast<float>(a.Viewport[0]), static_cast<float>(a.Viewport[1]),
                                   static_cast<float>(a.Viewport[2]), static_cast<float>(a.Viewport[3])};
        Fgl.Es.Uniform4fv(p.Viewport, 1, viewport);
    }
    if (p.LineWidth >= 0) Fgl.Es.Uniform1f(p.LineWidth, a.LineWidth);
    // The same half width, with its extra half pixel, that the vertex shader widens a smooth line
    // by; the fade at the edges goes wrong if the two differ.
    if (p.LineHalfWidth >= 0) Fgl.Es.Uniform1f(p.LineHalfWidth, 0.5f * a.LineWidth + 0.5f);
    if (p.PointSize >= 0) Fgl.Es.Uniform1f(p.PointSize, a.PointSize);
    if (p.Fog >= 0) {
        // The order the fragment shader reads: x start, y end, z density.
        const float fog[4] = {a.FogStart, a.FogEnd, a.FogDensity, 0.0f};
        Fgl.Es.Uniform4fv(p.Fog, 1, fog);
    }
    if (p.FogColor >= 0) Fgl.Es.Uniform4fv(p.FogColor, 1, a.FogColor);
    if (p.MatAmbient >= 0) Fgl.Es.Uniform4fv(p.MatAmbient, 1, a.MatAmbient);
    if (p.MatDiffuse >= 0) Fgl.Es.Uniform4fv(p.MatDiffuse, 1, a.MatDiffuse);
    if (p.MatEmission >= 0) Fgl.Es.Uniform4fv(p.MatEmission, 1, a.MatEmission);
    if (p.AlphaRef >= 0) Fgl.Es.Uniform1f(p.AlphaRef, a.AlphaRef);
    for (int u = 0; u < kFglUnits; ++u) {
        if (!layout.Tex[u]) continue;
        const TFglUnit& unit = a.Units[u];
        Fgl.Es.UniformMatrix4fv(p.TexMatrix[u], 1, GL_FALSE, Fgl.Texture[u].Top().m);
        if (p.ObjectPlane[u] >= 0) {
            // The planes for s and t lie one after the other, matching the vec4[2] the vertex
            // shader indexes with 0 and 1.
            const float planes[8] = {unit.Gen[0].ObjectPlane[0], unit.Gen[0].ObjectPlane[1],
                                     unit.Gen[0].ObjectPlane[2], unit.Gen[0].ObjectPlane[3],
                                     unit.Gen[1].ObjectPlane[0], unit.Gen[1].ObjectPlane[1],
                                     unit.Gen[1].ObjectPlane[2], unit.Gen[1].ObjectPlane[3]};
            Fgl.Es.Uniform4fv(p.ObjectPlane[u], 2, planes);
        }
        if (p.EyePlane[u] >= 0) {
            const float planes[8] = {unit.Gen[0].EyePlane[0], unit.Gen[0].EyePlane[1],
                                     unit.Gen[0].EyePlane[2], unit.Gen[0].EyePlane[3],
                                     unit.Gen[1].EyePlane[0], unit.Gen[1].EyePlane[1],
                                     unit.Gen[1].EyePlane[2], unit.Gen[1].EyePlane[3]};
            Fgl.Es.Uniform4fv(p.EyePlane[u], 2, planes);
        }
        if (p.EnvColor[u] >= 0) Fgl.Es.Uniform4fv(p.EnvColor[u], 1, unit.Env.Color);
        if (p.ScaleRGB[u] >= 0) Fgl.Es.Uniform1f(p.ScaleRGB[u], unit.Env.ScaleRGB);
        if (p.ScaleAlpha[u] >= 0) Fgl.Es.Uniform1f(p.ScaleAlpha[u], unit.Env.ScaleAlpha);
    }
}

void BindTextures(const TFglLayout& layout) {
    TFglEsCache& c = Fgl.Cache;
    for (int u = 0; u < kFglUnits; ++u) {
        if (!layout.Tex[u]) continue;
        const GLuint name = FglUnitTexture(u)->EsName;
        // Fgl.Cache mirrors what ES has bound, so a texture already in place costs no call.
        // Whatever else binds a texture or switches the ES unit must keep the cache in step, or a
        // needed bind is skipped here.
        if (c.Textures[u] == name) continue;
        if (c.EsActiveUnit != u) {
            Fgl.Es.ActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(u));
            c.EsActiveUnit = u;
        }
        Fgl.Es.BindTexture(GL_TEXTURE_2D, name);
        c.Textures[u] = name;
    }
}

// Attribute arrays on for the locations in `wanted`, off for the rest.
void EnableAttributes(unsigned wanted) {
    // One bit per location. From locations 0 and 1 on to 0 and 3 wanted, only two calls are made:
    // 3 goes on and 1 goes off.
    unsigned& enabled = Fgl.Cache.EnabledAttributes;
    for (GLuint location = 0; location < 15; ++location) {
        const unsigned bit = 1u << location;
        if ((wanted & bit) && !(enabled & bit)) Fgl.Es.EnableVertexAttribArray(location);
        if (!(wanted & bit) && (enabled & bit)) Fgl.Es.DisableVertexAttribArray(location);
    }
    enabled = wanted;
}

void SetAttributes(const TFglLayout& layout) {
    // Floats counts the floats of one vertex, at 4 bytes each.
    const GLsizei stride = layout.Floats * 4;
    unsigned wanted = 0;
    // Grows with each attribute, so the calls below must follow the order in which the batch's
    // floats are stored. Position, colour, normal and one texture coordinate start at bytes 0, 16,
    // 32 and 44.
    size_t offset = 0;
    auto attribute = [&](GLuint location, GLint size) {
        Fgl.Es.VertexAttribPointer(location, size, GL_FLOAT, GL_FALSE, stride,
                                   reinterpret_cast<const void*>(offset));
        offset += static_cast<size_t>(size) * 4;
        wanted |= 1u << location;
    };
    // A line's vertex carries the whole second end after the first, then the two floats of the
    // corner. The inner order is the same for both, only the locations move up by 7.
    for (GLuint end = 0; end < (layout.Line ? 2u : 1u); ++end) {
        attribute(0 + 7 * end, 4);
        attribute(1 + 7 * end, 4);
        if (layout.Normal) attribute(2 + 7 * end, 3);
        for (int u = 0; u < kFglUnits; ++u)
            if (layout.Tex[u]) attribute(static_cast<GLuint>(3 + u) + 7 * end, 4);
    }
    if (layout.Line) attribute(14, 2);
    EnableAttributes(wanted);
}

const TFglProgram* ProgramOf(const TFglVariant& variant) {
    std::string key = KeyOf(variant);
    auto found = Fgl.Programs.find(key);
    if (found == Fgl.Programs.end()) {
        // The key is copied into the order list first, since the next line moves it away. The list
        // records first use, and FixedGLVariantKeys prints it in that order.
        Fgl.ProgramOrder.push_back(key);
        found = Fgl.Programs.emplace(std::move(key), Build(variant)).first;
    }
    // Null for a variant that did not build, on this call and on later ones.
    return found->second.Program ? &found->second : nullptr;
}

const char kHex[] = "0123456789abcdef";

// Sets everything a draw of `primClass` takes but the vertices: ES state, the variant and its uniforms, the
// textures. False when the variant does not build.
bool UseProgramFor(TFglPrimClass primClass, const TFglLayout& layout) {
    // Looked up first, so a variant that fails leaves the draw state and textures untouched.
    // `layout` has to be the one for the same class, since the program was written for it.
    const TFglProgram* program = FglProgramFor(primClass);
    if (!program) return false;
    FglApplyDrawState();
    // A program built just now is already current and noted in the cache, so no second call is
    // made.
    if (Fgl.Cache.Program != program->Program) {
        Fgl.Es.UseProgram(program->Program);
        Fgl.Cache.Program = program->Program;
    }
    SetUniforms(*program, layout);
    BindTextures(layout);
    return true;
}

// The array's bytes for vertices first .. first + count - 1 lie within `size` bytes.
bool Within(const TFglArray& array, GLint first, GLsizei count, size_t size) {
    // Pointer is an offset into the buffer here and a stride of 0 means tightly packed floats.
    // Three floats per vertex from offset 24, first 2 and count 4, end at 24 + 12 * 5 + 12 = 96.
    // The last vertex needs only its own bytes, not a full stride. `count` must be positive, which
    // FglDrawFromBuffer checks beforehand.
    const size_t element = static_cast<size_t>(array.Size) * 4;
    const size_t stride = array.Stride ? static_cast<size_t>(array.Stride) : element;
    const size_t last = reinterpret_cast<uintptr_t>(array.Pointer) +
                        stride * static_cast<size_t>(first + count - 1) + element;
    return last <= size;
}

} // namespace

const TFglProgram* FglProgramFor(TFglPrimClass primClass) {
    return ProgramOf(FglVariantFor(primClass));
}

void FglShutdownPrograms() {
    for (auto& entry : Fgl.Programs)
        if (entry.second.Program) Fgl.Es.DeleteProgram(entry.second.Program);
    // Both go together: the order list must not name keys that have no entry.
    Fgl.Programs.clear();
    Fgl.ProgramOrder.clear();
    // ES keeps a deleted program alive while it is current, so it is released here.
    Fgl.Es.UseProgram(0);
    Fgl.Cache.Program = 0;
}

// A key as text: its bytes in hex, a run of zero bytes as '.' and the run's length in two hex digits, the zero
// bytes at the end left out (most of a key is zero).
const char* FixedGLVariantKeys(void) {
    // The text belongs to Fgl and is rebuilt by each call, so the pointer from an earlier call
    // must not be used after the next one.
    std::string& text = Fgl.KeysText;
    text.clear();
    for (const std::string& key : Fgl.ProgramOrder) {
        size_t length = key.size();
        while (length > 0 && key[length - 1] == 0)
            --length;
        for (size_t i = 0; i < length;) {
            size_t zeros = 0;
            // Stops at 255, the most that two hex digits hold: 300 zeros followed by another byte
            // become ".ff" and ".2d".
            while (i + zeros < length && key[i + zeros] == 0 && zeros < 255)
                ++zeros;
            // A lone zero is written as plain "00", shorter than a run. The bytes 03 00 00 00 01
            // become "03.0301".
            const unsigned char byte = zeros > 1 ? static_cast<unsigned char>(zeros) : key[i];
            if (zeros > 1) text += '.';
            text += kHex[byte >> 4], text += kHex[byte & 15];
            i += zeros > 1 ? zeros : 1;
        }
        text += '\n';
    }
    return text.c_str();
}

namespace {

// The variant of one line of FixedGLVariantKeys's text; false for a line that is none.
bool ParseKey(const char* line, const char* end, TFglVariant& variant) {
    auto* bytes = reinterpret_cast<unsigned char*>(&variant);
    // Zeroed first, because runs only move ahead and the zeros cut from the end of a key are not
    // in the text.
    std::memset(bytes, 0, sizeof variant);
    size_t at = 0;
    // Takes lower-case digits only, which is how the keys are written; -1 marks any other
    // character.
    auto digit = [](char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1; };
    while (line < end) {
        const bool run = *line == '.';
        if (run) ++line;
        if (end - line < 2 || digit(line[0]) < 0 || digit(line[1]) < 0) return false;
        const size_t value = static_cast<size_t>(digit(line[0]) * 16 + digit(line[1]));
        line += 2;
        const size_t count = run ? value : 1;
        // Tested before anything is stored, so neither a byte nor a run can go past the end of the
        // variant.
        if (at + count > sizeof variant) return false;
        if (!run) bytes[at] = static_cast<unsigned char>(value);
        at += count;
    }
    // An empty line is no key.
    return at > 0;
}

} // namespace

void FixedGLPrepareVariants(const char* keys) {
    if (!keys || !FglReady("FixedGLPrepareVariants")) return;
    for (const char* line = keys; *line;) {
        const char* end = std::strchr(line, '\n');
        if (!end) end = line + std::strlen(line);
        TFglVariant variant;
        // Builds the program now, so a later draw with the same variant finds it in the cache
        // instead of compiling during a frame. A key met before costs only a lookup. Empty lines
        // are passed over without a message.
        if (ParseKey(line, end, variant))
            ProgramOf(variant);
        else if (end > line)
            FglApproximated("FixedGLPrepareVariants", "a line that is no variant key is left out");
        // Steps over the newline, or stays on the terminating zero, which ends the loop.
        line = *end ? end + 1 : end;
    }
}

TFixedGLCounters FixedGLGetCounters(void) {
    return Fgl.Counters;
}

bool FglDrawFromBuffer(GLenum mode, GLint first, GLsizei count) {
    // False means that nothing was touched and the caller has to draw another way; true means the
    // draw is dealt with. The checks that can refuse therefore all come before the flush, the
    // first step with an effect.
    const TFglClient& c = Fgl.C;
    const GLuint name = c.Vertex.Buffer;
    // Buffer 0 is client memory. Only these three modes go to ES as they are here.
    if (!name || (mode != GL_TRIANGLES && mode != GL_TRIANGLE_STRIP && mode != GL_TRIANGLE_FAN)) return false;
    auto found = Fgl.Buffers.find(name);
    if (found == Fgl.Buffers.end() || count <= 0) return false;
    TFglBuffer& buffer = found->second;
    // Arrays that are off do not matter. Those that are on must all be floats in the vertex
    // array's own buffer and hold the whole range, since only that one buffer is bound below and
    // ES gets no checks of ours.
    for (const TFglArray* array : {&c.Vertex, &c.Color, &c.Normal, &c.TexCoord})
        if (array->Enabled &&
            (array->Buffer != name || array->Type != GL_FLOAT || !Within(*array, first, count, buffer.Data.size())))
            return false;
    // A colour of fewer than three components takes the rest from the current colour, as ES would not.
    if (c.Color.Enabled && c.Color.Size < 3) return false;
    // Geometry gathered earlier has to reach the screen before this draw.
    FglFlush();
    Fgl.Pending.Class = fpcTriangles; // the state a draw of triangles sets (culling)
    const TFglLayout layout = FglLayoutFor(fpcTriangles);
    // True even though nothing is drawn: the variant does not build, and gathering the same
    // vertices would ask for it again.
    if (!UseProgramFor(fpcTriangles, layout)) return true;
    if (!buffer.EsName) Fgl.Es.GenBuffers(1, &buffer.EsName);
    Fgl.Es.BindBuffer(GL_ARRAY_BUFFER, buffer.EsName);
    // Data is sent on the first draw only; as long as EsCurrent holds, later draws reuse the ES
    // copy.
    if (!buffer.EsCurrent) {
        Fgl.Es.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(buffer.Data.size()), buffer.Data.data(),
                          GL_STATIC_DRAW);
        Fgl.Counters.UploadedBytes += static_cast<double>(buffer.Data.size());
        buffer.EsCurrent = true;
    }
    // The arrays from the buffer; what is not in an array is a constant attribute, as gathering gives it.
    unsigned wanted = 0;
    // With an ES buffer bound, ES takes array.Pointer as an offset into it, which is what it
    // already is. `components` is how many floats `current` holds; the rest come from (0, 0, 0,
    // 1).
    auto attribute = [&](GLuint location, const TFglArray& array, const float* current, int components) {
        if (array.Enabled) {
            Fgl.Es.VertexAttribPointer(location, array.Size, GL_FLOAT, GL_FALSE, array.Stride, array.Pointer);
            wanted |= 1u << location;
            return;
        }
        float value[4] = {0, 0, 0, 1};
        std::memcpy(value, current, static_cast<size_t>(components) * sizeof(float));
        Fgl.Es.VertexAttrib4f(location, value[0], value[1], value[2], value[3]);
    };
    const TFglArray none;
    attribute(0, c.Vertex, nullptr, 0);
    attribute(1, c.Color, Fgl.A.Color, 4);
    if (layout.Normal) attribute(2, c.Normal, Fgl.A.Normal, 3);
    // Only unit 0 has a coordinate array to draw from; the other units get their current
    // coordinate as a constant for the whole draw.
    for (int u = 0; u < kFglUnits; ++u)
        if (layout.Tex[u]) attribute(static_cast<GLuint>(3 + u), u == 0 ? c.TexCoord : none, Fgl.A.TexCoord[u], 4);
    // Also turns off locations left on by earlier draws; ES uses the constants set above only
    // where the array is off.
    EnableAttributes(wanted);
    Fgl.Es.DrawArrays(mode, first, count);
    ++Fgl.Counters.EsDraws;
    Fgl.Counters.Vertices += count;
    // The batches stream through the layer's own buffer; their attributes are pointed anew at each flush.
    Fgl.Es.BindBuffer(GL_ARRAY_BUFFER, Fgl.VertexBuffer);
    Fgl.EsTouched = true;
    return true;
}

void FglFlush() {
    TFglBatch& batch = Fgl.Pending;
    // With no vertices, or with the layer not ready, the batch is just emptied, so stale vertices
    // cannot turn up in a later draw.
    if (!batch.Vertices || !FglReady("a draw")) {
        batch.Data.clear();
        batch.Indices.clear();
        batch.Vertices = 0;
        return;
    }
    // Reported only; the batch is still drawn, without the stencil test.
    if (Fgl.A.StencilTest) FglUncovered("draw", "stencil test", GL_STENCIL_TEST);
    const TFglLayout layout = FglLayoutFor(batch.Class);
    if (UseProgramFor(batch.Class, layout)) {
        const size_t bytes = batch.Data.size() * sizeof(float);
        // Nothing is bound here: the layer's own vertex buffer is expected to be bound already,
        // which is why FglDrawFromBuffer binds it again when done.
        Fgl.Es.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), batch.Data.data(), GL_STREAM_DRAW);
        SetAttributes(layout);
        TFixedGLCounters& counters = Fgl.Counters;
        counters.UploadedBytes += static_cast<double>(bytes);
        ++counters.EsDraws;
        // Wide lines fall under triangles, as the vertex shader makes quads of them.
        const GLenum mode = batch.Class == fpcLines    ? GL_LINES
                            : batch.Class == fpcPoints ? GL_POINTS
                                                       : GL_TRIANGLES;
        if (!batch.Indices.empty()) {
            const size_t indexBytes = batch.Indices.size() * sizeof(uint32_t);
            Fgl.Es.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexBytes),
                              batch.Indices.data(), GL_STREAM_DRAW);
            // The null pointer is offset 0 in the bound index buffer, not missing data.
            Fgl.Es.DrawElements(mode, static_cast<GLsizei>(batch.Indices.size()), GL_UNSIGNED_INT, nullptr);
            counters.UploadedBytes += static_cast<double>(indexBytes);
            // Counts indices, not distinct vertices: a quad of 4 vertices drawn as two triangles
            // adds 6.
            counters.Vertices += static_cast<double>(batch.Indices.size());
        } else {
            Fgl.Es.DrawArrays(mode, 0, batch.Vertices);
            counters.Vertices += batch.Vertices;
        }
        Fgl.EsTouched = true;
    }
    // Emptied even when the variant did not build, so the same vertices are not tried again at the
    // next flush.
    batch.Data.clear();
    batch.Indices.clear();
    batch.Vertices = 0;
}
