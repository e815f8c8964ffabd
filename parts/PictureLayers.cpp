// The picture layers: one screen-filling quad per frame in a y-down orthographic projection, textured by
// a picture or flat, opaque or blended over what the earlier parts of the frame drew.
#include "parts/PictureLayers.h"

#include "parts/PartKit.h"
#include "platform/OpenGL.h"

#include <algorithm>

namespace {

// How one member draws its layer.
struct TLayerStyle {
    GLbitfield clearMask; // cleared when the layer is the frame's first
    bool blend;           // source alpha over the frame
};

constexpr TLayerStyle BackgroundStyle = {GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT, false};
constexpr TLayerStyle FrontStyle = {GL_DEPTH_BUFFER_BIT, true};
constexpr TLayerStyle FadingStyle = {GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT, true};

// A picture layer's texture: unit 0, repeating.
std::unique_ptr<TsgTexture> MakeLayerTexture(const char* fileName, int32_t width, int32_t height,
                                             GLint requestedFormat, TsgTexEnvMode environment) {
    return MakePartTexture(
        {fileName, width, height, requestedFormat, /*unit*/ 0, /*repeat*/ true, environment});
}

// Blended by source alpha, a fragment of alpha 0 leaves the frame exactly as it was. Decal, modulate and
// untextured drawing give the fragment the colour's alpha; only GL_REPLACE with an alpha picture would not,
// and the layers asking here draw decal ("Back1") or with no texture of their own ("white").
bool Transparent(GLfloat alpha) {
    return alpha <= 0.0f;
}

// A linear fade: 0 at start, 1 after duration. A duration of zero or less has already ended.
double FadeProgress(double time, double start, float duration) {
    if (duration <= 0.0f) return 1.0;
    return std::clamp((time - start) / duration, 0.0, 1.0);
}

// The layer pass. Matrices are not saved: afterwards the projection is the layer's and the model-view
// identity, and later parts set their own. A layer that cannot change a pixel (`visible` false) still
// clears and leaves those matrices, and skips only the quad.
void PaintLayer(TsgTexture* texture, bool first, const TLayerStyle& style, GLfloat red, GLfloat green,
                GLfloat blue, GLfloat alpha, bool visible = true) {
    TFlatDrawGuard guard(first ? style.clearMask : 0);

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1, 1, 1, -1, -1, 1); // y grows downwards
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    if (!visible) return;

    if (texture) texture->Action();
    if (style.blend) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    glColor4f(red, green, blue, alpha);
    // The picture's first row (t = 0) lands at the bottom edge, its first column at the left edge.
    glBegin(GL_TRIANGLE_FAN);
    glTexCoord2f(0, 0);
    glVertex2f(-1, 1);
    glTexCoord2f(1, 0);
    glVertex2f(1, 1);
    glTexCoord2f(1, 1);
    glVertex2f(1, -1);
    glTexCoord2f(0, 1);
    glVertex2f(-1, -1);
    glEnd();
    if (texture) texture->Restore();
    // Blending, depth and culling come back with the guard's pop.
}

} // namespace

//----------------------------------------------------------------------------------------------------------
// TBG

void TBG::Init(TDemoContext& context) {
    TDemoPartClass::Init(context);
    Texture = MakeLayerTexture("bg.tga", 512, 256, GL_RGB, emDecal);
    FadeState = 0;
}

void TBG::Signal(float value) {
    TDemoPartClass::Signal(value);
    if (FadeState == 0) FadeState = 1;
    if (FadeState == 2) FadeState = 3; // a signal while fading in starts the fade-out from full opacity
    FadeDuration = value;
}

void TBG::PaintFrame(bool first, float frameDelta, double time) {
    TDemoPartClass::PaintFrame(first, frameDelta, time);
    double d = 1.0; // 1 - d is the layer's alpha
    if (FadeState == 1) {
        FadeStart = time;
        FadeState = 2;
    }
    if (FadeState == 2) d = 1.0 - FadeProgress(time, FadeStart, FadeDuration);
    if (FadeState == 3) {
        FadeStart = time;
        FadeState = 4;
    }
    if (FadeState == 4) d = FadeProgress(time, FadeStart, FadeDuration);
    const GLfloat alpha = static_cast<GLfloat>(1.0 - d);
    // Decal keeps the colour's alpha: before the fade-in and after the fade-out nothing shows.
    PaintLayer(Texture.get(), first, FadingStyle, 1, 1, 1, alpha, !Transparent(alpha));
}

//----------------------------------------------------------------------------------------------------------
// Opaque backgrounds and alpha fronts

void TBG2::Init(TDemoContext& context) {
    TDemoPartClass::Init(context);
    Texture = MakeLayerTexture("bgpic2.tga", 0, 0, GL_RGB, emDecal);
}

void TBG2::PaintFrame(bool first, float frameDelta, double time) {
    TDemoPartClass::PaintFrame(first, frameDelta, time);
    PaintLayer(Texture.get(), first, BackgroundStyle, 1, 1, 1, 1);
}

void TBGkrets::Init(TDemoContext& context) {
    TDemoPartClass::Init(context);
    Texture = MakeLayerTexture("kretslopp_bak24.tga", 512, 512, GL_RGB, emDecal);
}

void TBGkrets::PaintFrame(bool first, float frameDelta, double time) {
    TDemoPartClass::PaintFrame(first, frameDelta, time);
    PaintLayer(Texture.get(), first, BackgroundStyle, 1, 1, 1, 1);
}

void TFront::Init(TDemoContext& context) {
    TDemoPartClass::Init(context);
    Texture = MakeLayerTexture("bg6.tga", 512, 512, GL_RGBA, emReplace);
}

void TFront::PaintFrame(bool first, float frameDelta, double time) {
    TDemoPartClass::PaintFrame(first, frameDelta, time);
    PaintLayer(Texture.get(), first, FrontStyle, 1, 1, 1, 1);
}

void TFront2::Init(TDemoContext& context) {
    TDemoPartClass::Init(context);
    Texture = MakeLayerTexture("kretslopp_fram.tga", 512, 512, GL_RGBA, emReplace);
    // A loaded 24-bit picture sets GL_RGB; one that failed to load keeps the requested GL_RGBA and is drawn.
    PictureHasAlpha = Texture->GetTexmap()->PixelFormat != GL_RGB;
}

void TFront2::PaintFrame(bool first, float frameDelta, double time) {
    TDemoPartClass::PaintFrame(first, frameDelta, time);
    // Alpha 0: only a picture with its own alpha channel shows (GL_REPLACE takes the picture's alpha).
    PaintLayer(Texture.get(), first, FrontStyle, 1, 1, 1, 0, PictureHasAlpha);
}

//----------------------------------------------------------------------------------------------------------
// TWhiteFront

void TWhiteFront::Init(TDemoContext& context) {
    TDemoPartClass::Init(context);
    FlashPending = 0;
    FlashTint = 1;
}

void TWhiteFront::Signal(float value) {
    TDemoPartClass::Signal(value);
    FlashPending = 1;
    if (value > 1000.0f) {
        FlashTint = 1;
        FlashDuration = value - 1000.0f;
    } else {
        FlashTint = 2;
        FlashDuration = value;
    }
}

void TWhiteFront::PaintFrame(bool first, float frameDelta, double time) {
    TDemoPartClass::PaintFrame(first, frameDelta, time);
    if (FlashPending == 1) {
        FlashStart = time;
        FlashPending = 0;
    }
    // Before the first signal the duration is 0, so nothing visible is drawn.
    const GLfloat alpha = static_cast<GLfloat>(1.0 - FadeProgress(time, FlashStart, FlashDuration));
    const GLfloat blue = FlashTint == 1 ? 0.0f : 1.0f;
    // Most of the show the flash has faded: then only its clear and matrices remain.
    PaintLayer(nullptr, first, FadingStyle, 1, 1, blue, alpha, !Transparent(alpha));
}
