// Small scenes, one per GL feature the demo uses; each starts from a fresh context's state and draws with
// nothing but GL 1.1, its extensions and GLU. SCENE_NAMESPACE says which build this is.
#include "tests/fixedgl/FeatureScenes.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

#include <cmath>
#include <vector>

#ifndef PLATFORM_FIXEDGL_FIXEDGLNAMES_H
// The system's libOpenGL exports the core name of the multitexture call only (the engine reaches the ARB
// name through its loader).
#define glActiveTextureARB glActiveTexture
#endif

namespace SCENE_NAMESPACE {
namespace {

//----------------------------------------------------------------------------------------------------------
// [SECTION] Shared pieces

// A 64 x 64 picture: coloured checks with a soft alpha ramp across, so every channel and filter shows.
std::vector<unsigned char> Picture(int components) {
    std::vector<unsigned char> p(64 * 64 * components);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            unsigned char* t = &p[(y * 64 + x) * components];
            // The squares are 8 texels wide. Texel (10, 0) lies in the second square, which is not
            // a check, so it gets 40 + 20 = 60, 200, 0 and alpha 40. The ramps stay below 256 over
            // 64 texels, so none of the casts wraps.
            const bool check = ((x / 8) + (y / 8)) % 2 == 0;
            const unsigned char rgba[4] = {static_cast<unsigned char>(check ? 230 : 40 + x * 2),
                                           static_cast<unsigned char>(check ? 60 + y * 2 : 200),
                                           static_cast<unsigned char>((x * y) % 256),
                                           static_cast<unsigned char>(x * 4)};
            // With one channel the checks are 255, full alpha, which the text scenes' alpha test
            // removes. The squares between hold the ramp, at most 252, and survive it.
            if (components == 1)
                t[0] = static_cast<unsigned char>(check ? 255 : (x * 4) % 256);
            else
                for (int c = 0; c < components; ++c)
                    t[c] = rgba[c];
        }
    return p;
}

// Returns a new texture name that the caller owns. The texture stays bound on the active unit, and
// its unit's environment is left alone. A format other than RGBA or RGB counts as one channel.
GLuint MakeTexture(GLenum format, bool mipmaps, GLenum wrap = GL_REPEAT) {
    const int components = format == GL_RGBA ? 4 : format == GL_RGB ? 3 : 1;
    const std::vector<unsigned char> p = Picture(components);
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // The filter has to follow the levels that exist: a mipmap filter on a texture with level 0
    // alone makes it incomplete, and OpenGL then draws as if texturing were off.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    // The rows are packed without padding whatever the number of channels. This setting stays in
    // force after the call.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (mipmaps)
        gluBuild2DMipmaps(GL_TEXTURE_2D, static_cast<GLint>(format), 64, 64, format, GL_UNSIGNED_BYTE,
                          p.data());
    else
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), 64, 64, 0, format, GL_UNSIGNED_BYTE,
                     p.data());
    return name;
}

// Clears depth as well as colour, so it belongs at the start of a scene, while the write masks are
// on and no scissor box cuts the clear.
void Backdrop() {
    glClearColor(0.15f, 0.2f, 0.3f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Replaces both matrices and ends in model-view mode, so callers can transform at once. Matrices
// are not among the pushed attributes: a scene that wants the old ones back after this must push
// them itself.
void FlatProjection() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1, 1, 1, -1, -1, 1); // y down, as the picture layers draw
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void PerspectiveProjection() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The aspect of 4 / 3 suits an 800 x 600 picture; another shape would stretch the scene.
    gluPerspective(40.0, 4.0 / 3.0, 1.0, 100.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // The camera is multiplied into the model-view matrix itself. A later glLoadIdentity drops it,
    // which is why PlaceSphere and the fog scene give it again.
    gluLookAt(0.0, -1.0, 6.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
}

// 400 x 300 units over the 800 x 600 picture, y up: a unit is two pixels, so fractions of a pixel show.
void TwoPixelUnitProjection() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 400, 0, 300, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// The screen quad of the picture layers: a fan of texture coordinate then vertex.
void TexturedQuad(float x0, float y0, float x1, float y1, float repeat = 1.0f) {
    glBegin(GL_TRIANGLE_FAN);
    // Starts at (x0, y1). Under FlatProjection, where y runs down, that is the lower left corner
    // on the screen, so the picture's first row lies at the bottom and the fan turns
    // counter-clockwise, the front side by default. A repeat above 1 relies on GL_REPEAT wrapping.
    glTexCoord2f(0, 0);
    glVertex2f(x0, y1);
    glTexCoord2f(repeat, 0);
    glVertex2f(x1, y1);
    glTexCoord2f(repeat, repeat);
    glVertex2f(x1, y0);
    glTexCoord2f(0, repeat);
    glVertex2f(x0, y0);
    glEnd();
}

// A unit sphere of 24 x 16 quads, as triangles with normals, colours and texture coordinates per vertex.
struct TSphere {
    std::vector<float> Data; // per vertex: position 3, normal 3, colour 4, texture 2 (stride 12)
    std::vector<unsigned> Indices;
    TSphere() {
        // 17 rings of 25 vertices, 425 in all. The first and last column share their place but not
        // their texture coordinate, 0 and 1, so the picture closes at the seam without running
        // backwards across one quad.
        const int slices = 24, stacks = 16;
        for (int i = 0; i <= stacks; ++i)
            for (int j = 0; j <= slices; ++j) {
                const float theta = static_cast<float>(M_PI) * i / stacks,
                            phi = 2.0f * static_cast<float>(M_PI) * j / slices;
                // On a unit sphere the normal equals the position, so one vector serves for both
                // and, moved from -1..1 to 0..1, for the colour too. Ring 0 is the pole at z = 1.
                const float n[3] = {std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi),
                                    std::cos(theta)};
                const float v[12] = {n[0],
                                     n[1],
                                     n[2],
                                     n[0],
                                     n[1],
                                     n[2],
                                     0.5f + 0.5f * n[0],
                                     0.5f + 0.5f * n[1],
                                     0.5f + 0.5f * n[2],
                                     1.0f,
                                     static_cast<float>(j) / slices,
                                     static_cast<float>(i) / stacks};
                Data.insert(Data.end(), v, v + 12);
            }
        for (int i = 0; i < stacks; ++i)
            for (int j = 0; j < slices; ++j) {
                // The corners of one quad: a and b on this ring, c and d on the next, 25 further
                // on. The first quad gives 0, 25, 1 and 1, 25, 26. Seen from outside the triangles
                // run counter-clockwise, which the scenes with face culling depend on.
                const unsigned a = i * (slices + 1) + j, b = a + 1, c = a + slices + 1, d = c + 1;
                const unsigned tri[6] = {a, c, b, b, c, d};
                Indices.insert(Indices.end(), tri, tri + 6);
            }
    }
    // Immediate mode, as the engine's plain primitives draw.
    void Draw(bool colours, bool normals, bool texcoords) const {
        glBegin(GL_TRIANGLES);
        // The attributes must come before glVertex3fv, which emits the vertex with whatever is
        // current. One that is switched off keeps the caller's value for the whole sphere; colours
        // that are on leave the last vertex's colour current afterwards.
        for (unsigned index : Indices) {
            const float* v = &Data[index * 12];
            if (normals) glNormal3fv(v + 3);
            if (colours) glColor4fv(v + 6);
            if (texcoords) glTexCoord2fv(v + 10);
            glVertex3fv(v);
        }
        glEnd();
    }
};

const TSphere& Sphere() {
    // Built on the first call and then shared by the scenes. It is constant and lives to the end
    // of the program, so pointers into its arrays stay valid for the vertex array calls.
    static const TSphere sphere;
    return sphere;
}

// Expects model-view mode and replaces that matrix. The rotation is given last and so acts first
// on the vertices: the sphere turns about its own centre and then moves to (x, y).
void PlaceSphere(float x, float y) {
    glLoadIdentity();
    gluLookAt(0.0, -1.0, 6.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
    glTranslatef(x, y, 0.0f);
    glRotatef(30.0f, 1.0f, 0.3f, 0.0f);
}

// The text canvas's ink: the alpha picture's background (alpha 1) dropped by the alpha test, the glyphs
// blended by 1 - alpha, unlit.
void TextInk() {
    glDisable(GL_LIGHTING);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_LESS, 1.0f);
    // A glyph texel of alpha 0.25 gives 0.75 x ink + 0.25 x frame; white over 0.2 comes to 0.8.
    // Low alpha therefore means solid ink. The states set here are not put back: callers push the
    // lighting and colour buffer groups around it.
    glBlendFunc(GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA);
    glEnable(GL_BLEND);
}

//----------------------------------------------------------------------------------------------------------
// [SECTION] Texture environments

void EnvScene(GLenum format, GLenum mode, bool blend, float alpha) {
    Backdrop();
    FlatProjection();
    const GLuint texture = MakeTexture(format, true);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    // The two quads differ in primary colour to show how far a mode uses it. Replacing takes the
    // colour from the texture, and takes alpha from it only if it has one: an RGB picture is
    // blended by the primary alpha, an RGBA picture by its own. GL_BLEND mixes towards the
    // environment colour, which is still the default black here.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, static_cast<GLint>(mode));
    if (blend) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    glColor4f(0.9f, 0.6f, 0.3f, alpha);
    TexturedQuad(-0.9f, -0.9f, 0.0f, 0.9f);
    glColor4f(0.3f, 0.8f, 1.0f, alpha);
    TexturedQuad(0.05f, -0.9f, 0.95f, 0.9f, 3.0f); // minified, so the mipmaps show
    glDisable(GL_TEXTURE_2D);
    glDeleteTextures(1, &texture);
}

// The text canvas's way: an alpha picture replacing, the alpha test dropping the background, the ink
// blended as white over the frame.
void EnvReplaceAlphaText() {
    Backdrop();
    FlatProjection();
    const GLuint texture = MakeTexture(GL_ALPHA, true);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    // These groups cover the depth, lighting, alpha test and blend changes below. The texture
    // enable is not in them, so it is switched off by hand before the pop.
    glPushAttrib(GL_DEPTH_BUFFER_BIT | GL_LIGHTING_BIT | GL_COLOR_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glEnable(GL_TEXTURE_2D);
    TextInk();
    // Six quads, 0.28 wide and 0.3 apart, so a narrow gap stays between them. Each shows a quarter
    // of the picture's width, starting 0.1 further along. The alpha picture has no colour of its
    // own, so the white set inside glBegin becomes the ink.
    for (int i = 0; i < 6; ++i) {
        glBegin(GL_TRIANGLE_FAN);
        glColor3f(1, 1, 1);
        const float x = -0.9f + i * 0.3f;
        glTexCoord2f(0.1f * i, 0.9f);
        glVertex2f(x, -0.5f);
        glTexCoord2f(0.1f * i + 0.25f, 0.9f);
        glVertex2f(x + 0.28f, -0.5f);
        glTexCoord2f(0.1f * i + 0.25f, 0.1f);
        glVertex2f(x + 0.28f, 0.5f);
        glTexCoord2f(0.1f * i, 0.1f);
        glVertex2f(x, 0.5f);
        glEnd();
    }
    glDisable(GL_TEXTURE_2D);
    glPopAttrib();
}

// Unit 0 modulates the picture; unit 1 interpolates between that and a second picture by the primary
// colour's alpha.
void EnvCombine() {
    Backdrop();
    FlatProjection();
    const GLuint first = MakeTexture(GL_RGB, true), second = MakeTexture(GL_RGBA, true);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glEnable(GL_TEXTURE_2D);
    // Making the second picture left it bound on this unit, so the first has to be bound again.
    glBindTexture(GL_TEXTURE_2D, first);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glActiveTextureARB(GL_TEXTURE1_ARB);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, second);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE_EXT);
    // Interpolation computes arg0 x arg2 + arg1 x (1 - arg2), with the primary alpha as arg2.
    // Where it is 1 the result of unit 0 shows, where it is 0 the inverted second picture. The
    // colours at the corners run from alpha 0 on the left to 1 on the right, so the whole range is
    // covered.
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_EXT, GL_INTERPOLATE_EXT);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB_EXT, GL_PREVIOUS_EXT);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB_EXT, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB_EXT, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB_EXT, GL_ONE_MINUS_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE2_RGB_EXT, GL_PRIMARY_COLOR_EXT);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND2_RGB_EXT, GL_SRC_ALPHA);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA_EXT, GL_MODULATE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA_EXT, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA_EXT, GL_SRC_ALPHA);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_ALPHA_EXT, GL_PREVIOUS_EXT);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_ALPHA_EXT, GL_SRC_ALPHA);
    // The doubling comes after the interpolation and is then clamped to 1. It makes up for the 0.5
    // primary colour on the right: a texel of 0.8 becomes 0.4 in unit 0 and 0.8 again here.
    glTexEnvi(GL_TEXTURE_ENV, GL_RGB_SCALE_EXT, 2);
    glTexEnvi(GL_TEXTURE_ENV, GL_ALPHA_SCALE, 1);
    glBegin(GL_QUADS);
    glColor4f(0.5f, 0.5f, 0.5f, 0.0f);
    glTexCoord2f(0, 0);
    glVertex2f(-0.9f, -0.9f);
    glColor4f(0.5f, 0.5f, 0.5f, 1.0f);
    glTexCoord2f(1, 0);
    glVertex2f(0.9f, -0.9f);
    glTexCoord2f(1, 1);
    glVertex2f(0.9f, 0.9f);
    glColor4f(0.5f, 0.5f, 0.5f, 0.0f);
    glTexCoord2f(0, 1);
    glVertex2f(-0.9f, 0.9f);
    glEnd();
    glDisable(GL_TEXTURE_2D);
    // Ends with unit 0 active and both units off, the state in which the texture calls of other
    // code reach the unit they expect.
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glDisable(GL_TEXTURE_2D);
}

// COMBINE4: texture x primary + previous x (1 - texture alpha), added, then signed.
void EnvCombine4() {
    Backdrop();
    FlatProjection();
    const GLuint texture = MakeTexture(GL_RGBA, true);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE4_NV);
    // Adding computes arg0 x arg1 + arg2 x arg3; the signed form subtracts 0.5 from that. On unit
    // 0 the previous colour is the primary one. For red 0.7, a texel of 0.5 and texture alpha
    // 0.25, the left half gives 0.35 + 0.7 x 0.75 = 0.875 and the right half 0.375.
    const GLenum functions[2] = {GL_ADD, GL_ADD_SIGNED_EXT};
    for (int half = 0; half < 2; ++half) {
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_EXT, static_cast<GLint>(functions[half]));
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA_EXT, GL_ADD);
        const GLenum sources[4] = {GL_TEXTURE, GL_PRIMARY_COLOR_EXT, GL_PREVIOUS_EXT, GL_TEXTURE};
        const GLenum operands[4] = {GL_SRC_COLOR, GL_SRC_COLOR, GL_SRC_COLOR, GL_ONE_MINUS_SRC_ALPHA};
        for (int i = 0; i < 4; ++i) {
            // The names for the four arguments have consecutive values, so adding i reaches the
            // fourth one, which the combine4 extension brings.
            glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB_EXT + i, static_cast<GLint>(sources[i]));
            glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB_EXT + i, static_cast<GLint>(operands[i]));
            // The fourth alpha source is zero, which removes the second product: the alpha is the
            // texture's times the primary colour's.
            glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA_EXT + i,
                      i == 3 ? GL_ZERO : static_cast<GLint>(sources[i]));
            glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA_EXT + i, GL_SRC_ALPHA);
        }
        glTexEnvi(GL_TEXTURE_ENV, GL_RGB_SCALE_EXT, 1);
        glTexEnvi(GL_TEXTURE_ENV, GL_ALPHA_SCALE, 1);
        glColor4f(0.7f, 0.4f, 0.9f, 0.5f);
        TexturedQuad(half == 0 ? -0.9f : 0.05f, -0.9f, half == 0 ? -0.05f : 0.9f, 0.9f);
    }
    glDisable(GL_TEXTURE_2D);
}

//----------------------------------------------------------------------------------------------------------
// [SECTION] Coordinate generation

void TexGenScene(GLenum mode) {
    Backdrop();
    PerspectiveProjection();
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    const GLuint texture = MakeTexture(GL_RGB, true);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Decal with an RGB picture shows the texel unchanged, so a difference between the pictures
    // points at the generated coordinates and not at the colours.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
    // As the engine does: planes given under an identity model-view (eye planes then equal the planes).
    glPushMatrix();
    glLoadIdentity();
    // Eye planes are transformed by the inverse of the model-view matrix that is current when they
    // are given. Under this rotation the stored planes differ from the arrays below, so a layer
    // that keeps them as passed is caught. Object planes are kept as they are.
    if (mode == GL_EYE_LINEAR) glRotatef(20.0f, 0.0f, 0.0f, 1.0f); // and once under a rotation
    glTexGenf(GL_S, GL_TEXTURE_GEN_MODE, static_cast<GLfloat>(mode));
    glTexGenf(GL_T, GL_TEXTURE_GEN_MODE, static_cast<GLfloat>(mode));
    const GLfloat s[4] = {0.6f, 0.0f, 0.1f, 0.0f}, t[4] = {0.0f, 0.6f, 0.0f, 0.2f};
    const GLenum plane = mode == GL_EYE_LINEAR ? GL_EYE_PLANE : GL_OBJECT_PLANE;
    // Sphere mapping takes its coordinates from the eye position and normal and has no planes to
    // set.
    if (mode != GL_SPHERE_MAP) {
        // A coordinate is the dot product of the plane and (x, y, z, 1). The point (0, 1, 0) gets
        // s = 0 and t = 0.6 + 0.2 = 0.8.
        glTexGenfv(GL_S, plane, s);
        glTexGenfv(GL_T, plane, t);
    }
    glPopMatrix();
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
    for (int k = 0; k < 2; ++k) {
        // The second sphere is turned by a further 70 degrees. An object-linear pattern turns with
        // it, while an eye-linear one stays where it is in the view.
        PlaceSphere(k == 0 ? -1.3f : 1.3f, 0.0f);
        glRotatef(70.0f * k, 0.0f, 1.0f, 0.0f);
        // Normals are sent because the sphere map needs them; texture coordinates would be
        // overridden by the generated ones.
        Sphere().Draw(false, true, false);
    }
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glDisable(GL_TEXTURE_2D);
}

//----------------------------------------------------------------------------------------------------------
// [SECTION] Lighting

void LitScene(bool lighting, bool colourMaterial, GLenum materialMode) {
    Backdrop();
    PerspectiveProjection();
    glEnable(GL_DEPTH_TEST);
    if (lighting) {
        // Light 0 keeps its defaults: white, shining along the view axis from the viewer's side,
        // and fixed to the eye because no position is set under the camera's matrix.
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
    }
    if (colourMaterial) {
        // While this is on, the material follows the vertex colours; without it lighting ignores
        // them and uses the default grey. The order counts: enabling applies the default mode,
        // ambient and diffuse, to the current colour at once. When the next call narrows the mode
        // to diffuse, the ambient part keeps that colour.
        glEnable(GL_COLOR_MATERIAL);
        glColorMaterial(GL_FRONT_AND_BACK, materialMode);
    }
    for (int k = 0; k < 2; ++k) {
        PlaceSphere(k == 0 ? -1.3f : 1.3f, 0.0f);
        // Turning the second sphere shows whether normals go through the model-view matrix. There
        // is no scaling, so they keep unit length without GL_NORMALIZE.
        glRotatef(-50.0f * k, 0.0f, 1.0f, 1.0f);
        Sphere().Draw(true, true, false);
    }
}

//----------------------------------------------------------------------------------------------------------
// [SECTION] Fragment operations

void FogScene(GLenum mode) {
    Backdrop();
    PerspectiveProjection();
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_FOG);
    glFogi(GL_FOG_MODE, static_cast<GLint>(mode));
    // The parameters of all modes are set each time: linear fog reads start and end, the
    // exponential ones the density. At eye depth 4.6 linear fog leaves (9 - 4.6) / 5 = 0.88 of the
    // colour, GL_EXP about 0.44 and GL_EXP2 about 0.50.
    glFogf(GL_FOG_START, 4.0f);
    glFogf(GL_FOG_END, 9.0f);
    glFogf(GL_FOG_DENSITY, 0.18f);
    const GLfloat colour[4] = {0.8f, 0.7f, 0.6f, 1.0f};
    glFogfv(GL_FOG_COLOR, colour);
    for (int k = 0; k < 4; ++k) {
        glLoadIdentity();
        gluLookAt(0.0, -1.0, 6.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
        // The four centres go from about 4.6 to 9.9 units deep. The first is close to the start of
        // the linear fog, and the last lies beyond its end, in pure fog colour. The backdrop is
        // cleared, not drawn, and takes no fog.
        glTranslatef(-1.5f + k, 0.0f, 1.5f - 1.8f * k);
        Sphere().Draw(true, false, false);
    }
}

void AlphaTest() {
    Backdrop();
    FlatProjection();
    glEnable(GL_ALPHA_TEST);
    const GLenum functions[4] = {GL_GREATER, GL_LESS, GL_GEQUAL, GL_NOTEQUAL};
    // Alpha runs from 0 at the left to 1 at the right of each strip, so the reference 0.5 falls in
    // the middle. Greater and greater-or-equal keep the right half, less the left half; not-equal
    // drops just the fragments that hit the reference. The strips are 0.4 high and 0.45 apart.
    for (int k = 0; k < 4; ++k) {
        glAlphaFunc(functions[k], 0.5f);
        const float y = -0.9f + 0.45f * k;
        glBegin(GL_QUADS);
        glColor4f(1.0f, 0.5f, 0.2f * k, 0.0f);
        glVertex2f(-0.9f, y);
        glColor4f(0.2f, 1.0f, 0.5f, 1.0f);
        glVertex2f(0.9f, y);
        glVertex2f(0.9f, y + 0.4f);
        glColor4f(1.0f, 0.5f, 0.2f * k, 0.0f);
        glVertex2f(-0.9f, y + 0.4f);
        glEnd();
    }
}

void Blending() {
    Backdrop();
    FlatProjection();
    glEnable(GL_BLEND);
    const GLenum factors[4][2] = {{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
                                  {GL_SRC_ALPHA, GL_ONE},
                                  {GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA},
                                  {GL_DST_COLOR, GL_ZERO}};
    // The triangles are 0.7 wide and set 0.35 apart, so neighbours overlap and each function also
    // blends with an earlier result. The last pair multiplies the frame by the triangle's colour
    // and ignores its alpha. Alpha varies over the corners so the factors change inside each
    // triangle.
    for (int k = 0; k < 4; ++k) {
        glBlendFunc(factors[k][0], factors[k][1]);
        const float x = -0.8f + 0.35f * k;
        glBegin(GL_TRIANGLES);
        glColor4f(1.0f, 0.3f, 0.1f, 0.2f);
        glVertex2f(x, -0.8f);
        glColor4f(0.2f, 0.9f, 0.4f, 0.9f);
        glVertex2f(x + 0.6f, 0.8f);
        glColor4f(0.3f, 0.4f, 1.0f, 0.6f);
        glVertex2f(x - 0.1f, 0.8f);
        glEnd();
    }
}

void DepthAndMasks() {
    Backdrop();
    PerspectiveProjection();
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    // Writes the depth that the later spheres are tested against.
    Sphere().Draw(true, false, false);
    glDepthMask(GL_FALSE);
    glTranslatef(0.6f, 0.2f, 0.3f);
    // The next sphere is drawn without vertex colours and takes this yellow.
    glColor3f(1.0f, 1.0f, 0.0f);
    Sphere().Draw(false, false, false); // does not write depth: the next sphere still hides behind the first
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LEQUAL);
    // The translations add up: this sphere's centre is at (-0.6, -0.2, -0.3), partly behind the
    // first.
    glTranslatef(-1.2f, -0.4f, -0.6f);
    // Green is not written, so where this sphere passes the depth test the green already in the
    // frame stays.
    glColorMask(GL_TRUE, GL_FALSE, GL_TRUE, GL_TRUE);
    Sphere().Draw(true, false, false);
    // Put back before the clear below, because glClear obeys the colour mask as well as the
    // scissor box. The box is counted from the lower left corner, so a red 120 x 90 patch appears
    // there.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glEnable(GL_SCISSOR_TEST);
    glScissor(40, 30, 120, 90);
    glClearColor(0.9f, 0.1f, 0.1f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
}

//----------------------------------------------------------------------------------------------------------
// [SECTION] State stacks

void PushPop() {
    Backdrop();
    FlatProjection();
    glColor3f(0.2f, 0.8f, 0.3f);
    // The mask covers the groups changed below. Most of those changes would hide the quad by
    // themselves: a blend that keeps the frame, tests that let nothing pass, a box of one pixel. A
    // state that is not restored therefore shows as a missing quad.
    glPushAttrib(0xFFFFF);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ZERO, GL_ONE);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_NEVER, 0.0f);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_NEVER);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 1, 1);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_FOG);
    glEnable(GL_LIGHTING);
    // The nested push checks the order of the stack. The first pop returns to the blend function
    // set just above, the second to the one from before the outer push.
    glPushAttrib(GL_COLOR_BUFFER_BIT);
    glBlendFunc(GL_ONE, GL_ONE);
    glPopAttrib();
    glPopAttrib();
    // Everything above is undone: an opaque green quad.
    glBegin(GL_QUADS);
    // The green was set before the push and belongs to the saved state, so it needs no new call.
    glVertex2f(-0.8f, -0.8f);
    glVertex2f(0.0f, -0.8f);
    glVertex2f(0.0f, 0.0f);
    glVertex2f(-0.8f, 0.0f);
    glEnd();
    // The transform group brings back the matrix mode only; the texture matrix stays as set.
    glPushAttrib(GL_TRANSFORM_BIT);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    // This shift by a quarter of the picture must survive the pop and show in the textured quad
    // below.
    glTranslatef(0.25f, 0.0f, 0.0f);
    glPopAttrib();
    glTranslatef(0.8f, 0.8f, 0.0f); // the model-view matrix again
    const GLuint texture = MakeTexture(GL_RGB, false);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    TexturedQuad(-0.7f, -0.7f, 0.1f, 0.1f);
    glDisable(GL_TEXTURE_2D);
    glDeleteTextures(1, &texture);
    // Client attributes: arrays switched on inside are off again after.
    static const float points[8] = {0.2f, -0.9f, 0.9f, -0.9f, 0.9f, -0.2f, 0.2f, -0.2f};
    // Drops the shift by 0.8 so that the points below are plain screen coordinates. The mode is
    // model-view again since the pop.
    glLoadIdentity();
    // The vertex arrays are client state, which glPushAttrib does not save; they have a stack of
    // their own.
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, points);
    glColor3f(0.9f, 0.9f, 0.2f);
    glDrawArrays(GL_QUADS, 0, 4);
    glPopClientAttrib();
    glDrawArrays(GL_QUADS, 0, 4); // no vertex array: draws nothing
}

void MatrixStacks() {
    Backdrop();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-4, 4, -3, 3, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    for (int ring = 0; ring < 3; ++ring) {
        // The outer push keeps each ring's turn of 25 degrees from adding to the next. The inner
        // one does the same for the eight triangles, which stand 45 degrees apart at radius 1, 2
        // or 3.
        glPushMatrix();
        glRotatef(25.0f * ring, 0.0f, 0.0f, 1.0f);
        for (int k = 0; k < 8; ++k) {
            glPushMatrix();
            glRotatef(45.0f * k, 0.0f, 0.0f, 1.0f);
            // Moving after the turn places the triangle out along the turned x axis; the other way
            // round it would spin on the spot, away from the ring.
            glTranslatef(1.0f + ring, 0.0f, 0.0f);
            glRotatef(30.0f, 1.0f, 1.0f, 0.0f);
            glBegin(GL_TRIANGLES);
            glColor3f(0.3f * ring, 0.12f * k, 1.0f - 0.3f * ring);
            glVertex2f(-0.3f, -0.2f);
            glVertex2f(0.3f, -0.2f);
            glVertex2f(0.0f, 0.35f);
            glEnd();
            glPopMatrix();
        }
        glPopMatrix();
    }
    // A perspective pass with the projection stack pushed and popped around it.
    glMatrixMode(GL_PROJECTION);
    // One push is within what OpenGL guarantees for the projection stack, whose smallest allowed
    // depth is two.
    glPushMatrix();
    glLoadIdentity();
    gluPerspective(60.0, 4.0 / 3.0, 0.5, 20.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    gluLookAt(2.0, 1.0, 4.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
    glRotatef(33.0f, 0.0f, 1.0f, 0.0f);
    glColor3f(0.9f, 0.8f, 0.2f);
    // There is no depth test here, so the sphere covers the triangles behind it in drawing order.
    Sphere().Draw(false, false, false);
    // A pop acts on the stack of the current matrix mode, so each stack is selected before it is
    // popped.
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glBegin(GL_QUADS); // back in the orthographic projection
    glColor3f(1.0f, 1.0f, 1.0f);
    // The corner lies at x 3 to 3.8 of a view that is 4 wide to each side. It lands elsewhere if
    // either matrix was not restored.
    glVertex2f(3.0f, 2.0f);
    glVertex2f(3.8f, 2.0f);
    glVertex2f(3.8f, 2.8f);
    glVertex2f(3.0f, 2.8f);
    glEnd();
}

//----------------------------------------------------------------------------------------------------------
// [SECTION] Primitives and arrays

void Primitives() {
    Backdrop();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 8, 0, 6, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const GLenum modes[10] = {GL_POINTS,         GL_LINES,        GL_LINE_STRIP, GL_LINE_LOOP,  GL_TRIANGLES,
                              GL_TRIANGLE_STRIP, GL_TRIANGLE_FAN, GL_QUADS,      GL_QUAD_STRIP, GL_POLYGON};
    for (int k = 0; k < 10; ++k) {
        // Four cells to a row, each 2 units wide: mode 9 starts at 0.3 + 2 = 2.3 and 0.3 + 4 =
        // 4.3.
        const float x = 0.3f + (k % 4) * 2.0f, y = 0.3f + (k / 4) * 2.0f;
        // Colour set once before glBegin for half of them, per vertex for the rest.
        glColor3f(0.9f, 0.8f, 0.2f);
        glBegin(modes[k]);
        // Eight vertices serve all modes. They make four lines or two quads; of separate triangles
        // they fill two, and OpenGL ignores the two vertices left over.
        for (int i = 0; i < 8; ++i) {
            const float a = 0.8f * i;
            if (k % 2) glColor3f(0.5f + 0.5f * std::sin(a), 0.5f + 0.5f * std::cos(a), 0.1f * i);
            // A zig-zag for strips and lists, a convex ring for fans and polygons.
            const bool ring =
                modes[k] == GL_TRIANGLE_FAN || modes[k] == GL_POLYGON || modes[k] == GL_LINE_LOOP;
            // 0.785 is close to a quarter of pi, so eight steps go once round the ring and keep
            // polygons convex, as GL_POLYGON requires.
            const float px = ring ? 0.8f + 0.75f * std::cos(0.785f * i) : 0.2f * i + 0.1f;
            const float py = ring ? 0.8f + 0.75f * std::sin(0.785f * i) : (i % 2 ? 1.5f : 0.1f) + 0.03f * i;
            // Quads need their corners in order round the edge, which the zig-zag would not give.
            // Vertices 1 and 2 of each four go to the right, 2 and 3 to the top, and the second
            // quad stands 0.8 further on: i = 5 lies at x + 1.5, y + 0.35.
            if (modes[k] == GL_QUADS)
                glVertex2f(x + (i / 4) * 0.8f + ((i % 4 == 1 || i % 4 == 2) ? 0.7f : 0.0f),
                           y + (i % 4 >= 2 ? 1.4f : 0.1f) + 0.05f * i);
            else
                glVertex2f(x + px, y + py);
        }
        glEnd();
    }
    // The size changes between the glBegin blocks, as it is not allowed inside one. The points
    // fill the free upper right, since the third row has just two cells.
    glPointSize(3.0f);
    glBegin(GL_POINTS);
    glColor3f(1.0f, 0.2f, 0.2f);
    for (int i = 0; i < 10; ++i)
        glVertex2f(4.3f + 0.35f * i, 5.6f);
    glEnd();
}

void Arrays(bool shortIndices) {
    Backdrop();
    PerspectiveProjection();
    glEnable(GL_DEPTH_TEST);
    const GLuint texture = MakeTexture(GL_RGB, true);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    // Without this the colour array would have no effect, because lighting is on.
    glEnable(GL_COLOR_MATERIAL);
    const TSphere& sphere = Sphere();
    const GLsizei stride = 12 * sizeof(float);
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    // The offsets 0, 3, 6 and 10 and the stride of 12 floats repeat the layout of TSphere::Data; a
    // change there has to be made here as well. The calls store pointers only, and the memory is
    // read when drawing.
    glVertexPointer(3, GL_FLOAT, stride, sphere.Data.data());
    glNormalPointer(GL_FLOAT, stride, sphere.Data.data() + 3);
    glColorPointer(4, GL_FLOAT, stride, sphere.Data.data() + 6);
    glTexCoordPointer(2, GL_FLOAT, stride, sphere.Data.data() + 10);
    PlaceSphere(-1.3f, 0.0f);
    if (shortIndices) {
        // The highest index is 424, so the narrowing to 16 bits loses nothing. The vector only has
        // to live until glDrawElements returns.
        std::vector<unsigned short> indices(sphere.Indices.begin(), sphere.Indices.end());
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_SHORT, indices.data());
    } else {
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(sphere.Indices.size()), GL_UNSIGNED_INT,
                       sphere.Indices.data());
    }
    // A strip of the first rows with glDrawArrays, no colours: the current colour applies.
    glDisableClientState(GL_COLOR_ARRAY);
    // Drawing with a colour array leaves the current colour undefined, so it must be set anew
    // before the draw without one.
    glColor3f(0.9f, 0.9f, 0.9f);
    PlaceSphere(1.3f, 0.0f);
    // Six rings of 25 vertices in storage order. The vertices run along the rings and not between
    // them, so this does not give a closed surface; it is enough that both pictures show the same
    // triangles.
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 25 * 6);
    glPopClientAttrib();
    glDisable(GL_TEXTURE_2D);
}

//----------------------------------------------------------------------------------------------------------
// [SECTION] Lines and points

void LineScene(float width, bool smooth, bool blend) {
    Backdrop();
    PerspectiveProjection();
    if (blend) {
        glEnable(GL_BLEND);
        // Adds light to the frame: where lines cross they get brighter, which makes differences in
        // smooth coverage easy to see.
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    }
    if (smooth) {
        glEnable(GL_LINE_SMOOTH);
        glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    }
    glLineWidth(width);
    glBegin(GL_LINES);
    for (int i = 0; i < 40; ++i) {
        // 40 steps of 0.157 make one full turn. Each line changes colour and fades from alpha 0.8
        // to 0.3 on its way out, so interpolation along the line is covered too.
        const float a = 0.157f * i;
        glColor4f(0.5f + 0.5f * std::sin(a), 0.6f, 0.5f + 0.5f * std::cos(a), 0.8f);
        glVertex3f(0.2f * std::cos(a), 0.2f * std::sin(a), 0.0f);
        glColor4f(1.0f, 0.9f, 0.4f, 0.3f);
        glVertex3f(2.4f * std::cos(a), 1.9f * std::sin(a), 0.5f * std::sin(3.0f * a));
    }
    glEnd();
    // No colour is set for the strip. It keeps the last one from the lines: 1.0, 0.9, 0.4 at alpha
    // 0.3.
    glBegin(GL_LINE_STRIP);
    for (int i = 0; i <= 60; ++i)
        glVertex3f(-2.5f + 0.083f * i, -1.9f + 0.3f * std::sin(0.3f * i), 0.0f);
    glEnd();
}

void PointsSmooth() {
    Backdrop();
    PerspectiveProjection();
    glEnable(GL_BLEND);
    // Smooth points pass their coverage on in alpha, so blending must be on for the soft edge to
    // show.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glEnable(GL_POINT_SMOOTH);
    glPointSize(3.0f);
    glBegin(GL_POINTS);
    for (int i = 0; i < 128; ++i) {
        // A spiral from radius 0.3 to about 2.6, with alpha rising from 0.4 to about 0.9, so the
        // points fall on many different fractions of a pixel.
        const float a = 0.37f * i, r = 0.3f + 0.018f * i;
        glColor4f(1.0f, 0.8f, 0.5f, 0.4f + 0.004f * i);
        glVertex3f(r * std::cos(a), r * std::sin(a), 0.1f * std::sin(3.0f * a));
    }
    glEnd();
}

// Lines just off the screen's edges and across them, smooth and wide, their colours changing along them: the
// reference cuts a line to the screen before widening it, so one just off the edge leaves no fringe and a
// cut end has the colour there.
void LinesAtTheEdges() {
    Backdrop();
    TwoPixelUnitProjection();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    const struct {
        bool Smooth;
        float Width;
    } kinds[] = {{true, 1.2f}, {true, 3.0f}, {false, 4.0f}};
    for (int k = 0; k < 3; ++k) {
        if (kinds[k].Smooth)
            glEnable(GL_LINE_SMOOTH);
        else
            glDisable(GL_LINE_SMOOTH);
        glLineWidth(kinds[k].Width);
        // Moves the crossing lines of each kind 7 units, 14 pixels, from those before, so the
        // three widths can be told apart.
        const float shift = 7.0f * k;
        glBegin(GL_LINES);
        // Just above the top and beyond the right edge, along them.
        glColor4f(1.0f, 0.9f, 0.6f, 0.9f);
        // The distance past the edge grows with the width. For k = 1 the line starts at 301.1,
        // which is 2.2 pixels above the top, more than half its width of 3, so a line that is
        // widened first shows only by its fringe.
        glVertex2f(-20.0f, 300.7f + 0.4f * k);
        glVertex2f(420.0f, 300.9f + 0.4f * k);
        glVertex2f(400.6f + 0.5f * k, -20.0f);
        glVertex2f(400.8f + 0.5f * k, 320.0f);
        // Across the left and bottom edges, from red off the screen to green on it.
        glColor4f(1.0f, 0.0f, 0.0f, 0.9f);
        // The colour has to be computed at the cut and not taken from the end. The left edge, x =
        // 0, is halfway from -150 to 150, so the line enters half red and half green. The other
        // line crosses y = 0 after 120 of 320 units, 0.375 of the way.
        glVertex2f(-150.0f, 40.0f + shift);
        glColor4f(0.0f, 1.0f, 0.0f, 0.9f);
        glVertex2f(150.0f, 120.0f + shift);
        glColor4f(1.0f, 0.0f, 0.0f, 0.9f);
        glVertex2f(220.0f + shift, -120.0f);
        glColor4f(0.0f, 1.0f, 0.0f, 0.9f);
        glVertex2f(300.0f + shift, 200.0f);
        glEnd();
    }
}

// Smooth points of several sizes at assorted fractions of a pixel, unblended and in pixel units: the pixels
// a point covers show as they are (a square where the reference draws a disc shows at once).
void PointsSmoothSizes() {
    Backdrop();
    TwoPixelUnitProjection();
    glEnable(GL_POINT_SMOOTH);
    const float sizes[] = {2.0f, 3.0f, 4.0f, 5.0f, 7.0f};
    const float fractions[] = {0.13f, 0.37f, 0.61f, 0.87f};
    for (int k = 0; k < 5; ++k) {
        // Set outside glBegin, where OpenGL allows it; each size therefore gets a block of its
        // own.
        glPointSize(sizes[k]);
        glBegin(GL_POINTS);
        glColor3f(1.0f, 0.9f, 0.6f);
        // Sixteen points per size, each with its own pair of fractions: j picks the one across, i
        // the one up. A fraction of 0.13 units is 0.26 pixels. The 20 columns are 19 units apart
        // and end at about 374 of 400, so nothing is cut off.
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                glVertex2f(12.0f + 19.0f * (4 * k + i) + fractions[j], 40.0f + 40.0f * j + fractions[i]);
        glEnd();
    }
}

//----------------------------------------------------------------------------------------------------------
// [SECTION] Copies and mipmaps

void CopyTexture() {
    Backdrop();
    FlatProjection();
    glBegin(GL_TRIANGLES);
    // FlatProjection has y running down, so y = 1 is the bottom of the screen and this corner lies
    // at window position (0, 0), where the copy below starts to read.
    glColor3f(1.0f, 0.0f, 0.0f);
    glVertex2f(-1.0f, 1.0f);
    glColor3f(0.0f, 1.0f, 0.0f);
    glVertex2f(-0.4f, 1.0f);
    glColor3f(0.0f, 0.0f, 1.0f);
    glVertex2f(-1.0f, 0.2f);
    glEnd();
    // A sized internal format, as the edit overlay's copy of the frame has.
    const std::vector<unsigned char> picture = Picture(3);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // The default filter asks for mipmaps, and with level 0 alone the texture would be incomplete.
    // Nearest also shows each copied texel as it is.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, 64, 64, 0, GL_RGB, GL_UNSIGNED_BYTE, picture.data());
    // Copies 48 x 48 pixels of the frame to texels 8 to 55 both ways. A rim of 8 texels of the
    // first picture stays round them, which shows whether the offset and size are kept. The
    // triangle must already be drawn.
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 8, 8, 0, 0, 48, 48);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    TexturedQuad(-0.2f, -0.9f, 0.9f, 0.6f);
    glDisable(GL_TEXTURE_2D);
}

// A picture scaled by GLU to other power-of-two sides (as the texture maps scale theirs), then shown at
// four sizes with the nearest mipmap chosen.
void Mipmaps() {
    Backdrop();
    FlatProjection();
    const std::vector<unsigned char> picture = Picture(3);
    std::vector<unsigned char> scaled(128 * 32 * 3);
    // gluScaleImage reads with the unpack setting and writes with the pack setting. Alignment 1
    // states that the rows in both buffers have no padding, which the size of `scaled` counts on.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gluScaleImage(GL_RGB, 64, 64, GL_UNSIGNED_BYTE, picture.data(), 128, 32, GL_UNSIGNED_BYTE, scaled.data());
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGB, 128, 32, GL_RGB, GL_UNSIGNED_BYTE, scaled.data());
    // Nearest in both steps takes one texel from one level without mixing, so a wrong choice of
    // level or a differently scaled level is not smoothed over.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST_MIPMAP_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    float x = -0.95f;
    // Sizes 1, 0.5, 0.25, 0.125 and 0.0625 are drawn; 0.03125 ends the loop. In an 800 x 600
    // picture the smallest is 25 pixels wide for 128 texels, about 5.1 texels to a pixel, whose
    // logarithm 2.36 selects level 2.
    for (float size = 1.0f; size > 0.05f; size *= 0.5f) {
        TexturedQuad(x, -0.9f, x + size, -0.9f + size);
        x += size + 0.03f;
    }
    glDisable(GL_TEXTURE_2D);
}

//----------------------------------------------------------------------------------------------------------
// [SECTION] What the parts draw, call for call

// The grid effect: a 40 x 40 grid with interleaved positions and texture coordinates recomputed for a time,
// drawn with 32-bit indices under a decal picture, after a background layer that fades in.
void PartGridOverLayer() {
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const GLuint picture = MakeTexture(GL_RGB, true);
    // The layer: all attributes pushed, flat state, the fan with the fade's alpha.
    glPushAttrib(0xFFFFF);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    // Changes the matrices inside the push, but the pop brings back only the matrix mode, not the
    // matrices.
    FlatProjection();
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
    glBindTexture(GL_TEXTURE_2D, picture);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Decal with an RGB picture takes its alpha from here, so the layer covers the black frame by
    // 60 percent.
    glColor4f(1, 1, 1, 0.6f);
    TexturedQuad(-1.0f, -1.0f, 1.0f, 1.0f);
    glDisable(GL_TEXTURE_2D);
    glBlendFunc(GL_ONE, GL_ZERO);
    glDisable(GL_BLEND);
    glPopAttrib();

    const int n = 40;
    // Five floats per vertex, position then texture coordinate, which gives the stride of 20 bytes
    // used below.
    std::vector<float> data(n * n * 5);
    std::vector<unsigned> indices;
    const double time = 1234.5;
    const float h = static_cast<float>(90.0 * std::sin(time / 128.0) + 100.0);
    float y = -100.0f;
    for (int r = 0; r < n; ++r, y += 5.0f) {
        // The stretch grows without bound near y = 0, which row 20 hits exactly. There 5 stands in
        // for y, the distance of the next row, so the middle row gets the same factor as its
        // neighbours and no division by zero.
        const float k = std::fabs(y) < 1e-3f ? h / 5.0f : std::fabs(h / y);
        float x = -100.0f;
        for (int c = 0; c < n; ++c, x += 5.0f) {
            float* v = &data[(r * n + c) * 5];
            // Spreads the 40 columns and rows over -1 to 1: index 0 gives -1 and index 39 gives 1.
            v[0] = 2.0f * c / (n - 1) - 1.0f, v[1] = 2.0f * r / (n - 1) - 1.0f, v[2] = 0.0f;
            v[3] = k * x / 255.0f, v[4] = (k * 100.0f + static_cast<float>(time)) / 255.0f;
        }
    }
    for (int r = 0; r + 1 < n; ++r)
        for (int c = 0; c + 1 < n; ++c) {
            // Corners of one cell: b beside a, d and e one row on. The first cell has 0, 1, 40 and
            // 41 and gives the triangles 0, 41, 40 and 0, 1, 41. The loops stop one row and one
            // column early because a cell needs both neighbours.
            const unsigned a = r * n + c, b = a + 1, d = a + n, e = d + 1;
            const unsigned cell[6] = {a, e, d, a, b, e};
            indices.insert(indices.end(), cell, cell + 6);
        }
    glPushAttrib(0xFFFFF);
    // Must come before the depth mask is switched off, as glClear does not write depth through a
    // closed mask.
    glClear(GL_DEPTH_BUFFER_BIT);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_LIGHTING);
    FlatProjection();
    glColor3f(1, 1, 1);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
    glBindTexture(GL_TEXTURE_2D, picture);
    // Only the lower half, so the layer shows above.
    glViewport(0, 0, 400, 150);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 20, data.data());
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, 20, data.data() + 3);
    // Reads the vertices and indices from the local vectors during the call, so they need not
    // outlive it.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_INT, indices.data());
    glDisable(GL_TEXTURE_2D);
    glPopAttrib();
    // Array enables are client state and not covered by the pop. Left on, they would keep pointing
    // into `data` after it is freed.
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}

// The speaker: grey clear with stencil, the scene's perspective, the default light on a colour-material
// model pushed back and swayed; then a yellow flash over it, fading.
void PartSpeakerAndFlash() {
    glPushAttrib(0xFFFFF);
    glClearColor(0.3f, 0.3f, 0.3f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glColor3f(1, 1, 1);
    glDepthRange(0.0, 1.0);
    glDepthFunc(GL_LESS);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(40.0, 800.0 / 600.0, 10.0, 10000.0);
    glMatrixMode(GL_MODELVIEW);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glLoadIdentity();
    // Puts the centre 392.5 units in front of the eye. Half the model is at most 80 units, so it
    // stays well between the near plane at 10 and the far plane at 10000.
    glTranslatef(0.0f, 0.0f, -400.0f + 7.5f);
    // A fixed moment of the sway, 321, keeps the picture the same on each run: about -3 degrees
    // round the upright axis and about -33 round the horizontal one.
    glRotatef(45.0f * std::sin(0.01f * 321.0f), 0.0f, 1.0f, 0.0f);
    glRotatef(45.0f * std::sin(0.017f * 321.0f), 1.0f, 0.0f, 0.0f);
    glPushMatrix();
    // This and the next call change nothing in the matrix. They are kept so that the sequence with
    // zero offsets goes through the layer too.
    glTranslatef(0.0f, 0.0f, 0.0f);
    glRotatef(0.0f, 1.0f, 0.0f, 0.0f);
    // The model at the scale of the figure: 120 units across.
    glMatrixMode(GL_MODELVIEW);
    glEnable(GL_COLOR_MATERIAL);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glBegin(GL_TRIANGLES);
    const TSphere& sphere = Sphere();
    for (unsigned index : sphere.Indices) {
        const float* v = &sphere.Data[index * 12];
        glNormal3fv(v + 3);
        glColor3fv(v + 6);
        // The scaling is done on the positions and not in the matrix, so the normals reach the
        // light at unit length.
        const float p[3] = {60.0f * v[0], 80.0f * v[1], 60.0f * v[2]};
        glVertex3fv(p);
    }
    glEnd();
    glPopMatrix();
    // Ends lighting, colour material and the depth test before the flash. The perspective stays
    // loaded, and FlatProjection replaces it below.
    glPopAttrib();

    glPushAttrib(0xFFFFF);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    FlatProjection();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(1, 1, 0, 0.35f);
    // Texturing is off, so the coordinates have no effect and the quad is plain yellow. Over the
    // grey of 0.3 it gives 0.3 x 0.65 + 0.35 = 0.545 in red and green and 0.195 in blue.
    TexturedQuad(-1.0f, -1.0f, 1.0f, 1.0f);
    glPopAttrib();
}

// The credits' text canvas: three pushes, the texture matrix reset under the transform push, fill mode,
// all units off then unit 0 with an alpha picture, and one fan per glyph with the colour set inside.
void PartTextCanvas() {
    glClearColor(0.1f, 0.3f, 0.2f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const GLuint font = MakeTexture(GL_ALPHA, true);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glPushAttrib(GL_DEPTH_BUFFER_BIT);
    glPushAttrib(GL_LIGHTING_BIT);
    // This innermost push is popped first, right after the texture matrix is reset. That returns
    // to model-view mode, on which the glPushMatrix below depends, and leaves the texture matrix
    // at identity.
    glPushAttrib(GL_TRANSFORM_BIT);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glPopAttrib();
    glDisable(GL_CULL_FACE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glPushAttrib(GL_COLOR_BUFFER_BIT);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // 200 x 150 units with y running down. Eight glyphs of 24 units take 192 across, and two lines
    // of 42 starting at 42 end at 126, so all the text fits.
    glOrtho(0, 400 / 2.0, 300 / 2.0, 0, 0, 1);
    glMatrixMode(GL_MODELVIEW);
    // Switches units 0 to 3 off, so a unit left on by earlier drawing cannot colour the glyphs.
    // The loop ends on unit 3; unit 0 has to be made active again before the font is bound.
    for (int unit = 0; unit < 4; ++unit) {
        glActiveTextureARB(GL_TEXTURE0_ARB + unit);
        glDisable(GL_TEXTURE_2D);
    }
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, font);
    glEnable(GL_TEXTURE_2D);
    TextInk();
    float y = 42.0f;
    for (int line = 0; line < 2; ++line, y += 42.0f) {
        float x = 0.0f;
        for (int glyph = 0; glyph < 8; ++glyph, x += 24.0f) {
            const float left = 0.05f + 0.09f * glyph, top = 0.96875f - 0.2f * line;
            glBegin(GL_TRIANGLE_FAN);
            glColor3f(1, 1, 1);
            glTexCoord2f(left, top);
            glVertex2f(x, y);
            glTexCoord2f(left + 0.09375f, top);
            glVertex2f(x + 24, y);
            glTexCoord2f(left + 0.09375f, top - 0.1640625f);
            glVertex2f(x + 24, y + 42);
            glTexCoord2f(left, top - 0.1640625f);
            glVertex2f(x, y + 42);
            glEnd();
        }
    }
    // The pushed groups are depth, lighting and colour buffer. Texturing is in none of them and
    // must be turned off by hand.
    glDisable(GL_TEXTURE_2D);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    // Three pops for the colour buffer, lighting and depth pushes, in that order. The transform
    // push was already undone above, so the stack is level again at the end.
    glPopAttrib();
    glPopAttrib();
    glPopAttrib();
}

} // namespace

// A const object at namespace scope is local to its source file unless declared extern, so the
// word is needed for other files to reach the table. The lambdas capture nothing and only fix the
// arguments of a shared scene. SCENE_NAMESPACE keeps the tables of two builds of this source apart
// in one program.
extern const TFeatureScene FeatureScenes[] = {
    {"EnvReplaceRgba", [] { EnvScene(GL_RGBA, GL_REPLACE, true, 0.5f); }},
    {"EnvReplaceRgb", [] { EnvScene(GL_RGB, GL_REPLACE, true, 0.6f); }},
    {"EnvModulateRgb", [] { EnvScene(GL_RGB, GL_MODULATE, false, 1.0f); }},
    {"EnvModulateRgba", [] { EnvScene(GL_RGBA, GL_MODULATE, true, 0.8f); }},
    {"EnvModulateAlpha", [] { EnvScene(GL_ALPHA, GL_MODULATE, true, 1.0f); }},
    {"EnvDecalRgb", [] { EnvScene(GL_RGB, GL_DECAL, true, 0.6f); }},
    {"EnvDecalRgba", [] { EnvScene(GL_RGBA, GL_DECAL, false, 1.0f); }},
    {"EnvAddRgb", [] { EnvScene(GL_RGB, GL_ADD, false, 1.0f); }},
    {"EnvBlendRgba", [] { EnvScene(GL_RGBA, GL_BLEND, true, 0.7f); }},
    {"EnvReplaceAlphaText", EnvReplaceAlphaText},
    {"EnvCombine", EnvCombine},
    {"EnvCombine4", EnvCombine4},
    {"TexGenSphereMap", [] { TexGenScene(GL_SPHERE_MAP); }},
    {"TexGenObjectLinear", [] { TexGenScene(GL_OBJECT_LINEAR); }},
    {"TexGenEyeLinear", [] { TexGenScene(GL_EYE_LINEAR); }},
    {"LitColourMaterial", [] { LitScene(true, true, GL_AMBIENT_AND_DIFFUSE); }},
    {"LitDiffuseMaterial", [] { LitScene(true, true, GL_DIFFUSE); }},
    {"LitDefaultMaterial", [] { LitScene(true, false, GL_AMBIENT_AND_DIFFUSE); }},
    {"Unlit", [] { LitScene(false, false, GL_AMBIENT_AND_DIFFUSE); }},
    {"FogLinear", [] { FogScene(GL_LINEAR); }},
    {"FogExp", [] { FogScene(GL_EXP); }},
    {"FogExp2", [] { FogScene(GL_EXP2); }},
    {"AlphaTest", AlphaTest},
    {"Blending", Blending},
    {"DepthAndMasks", DepthAndMasks},
    {"PushPop", PushPop},
    {"MatrixStacks", MatrixStacks},
    {"Primitives", Primitives},
    {"ArraysShort", [] { Arrays(true); }},
    {"ArraysInt", [] { Arrays(false); }},
    {"LinesThin", [] { LineScene(1.0f, false, false); }},
    {"LinesWide", [] { LineScene(4.0f, false, true); }},
    {"LinesSmooth", [] { LineScene(1.2f, true, true); }},
    {"LinesAtTheEdges", LinesAtTheEdges},
    {"PointsSmooth", PointsSmooth},
    {"PointsSmoothSizes", PointsSmoothSizes},
    {"CopyTexture", CopyTexture},
    {"Mipmaps", Mipmaps},
    {"PartGridOverLayer", PartGridOverLayer},
    {"PartSpeakerAndFlash", PartSpeakerAndFlash},
    {"PartTextCanvas", PartTextCanvas},
};
// Computed from the table, so a new scene needs only its row.
extern const int FeatureSceneCount = sizeof FeatureScenes / sizeof FeatureScenes[0];

} // namespace SCENE_NAMESPACE
