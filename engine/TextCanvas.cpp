// Text canvas: the font texture, the glyph table of the font picture's cells, and line layout.
#include "engine/TextCanvas.h"

#include "engine/GLError.h"
#include "engine/Resources.h"
#include "engine/Texture.h"
#include "platform/OpenGL.h"

#include "platform/Log.h"
#include "platform/Stream.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// The font picture's cells, nine to a row, in this order.
constexpr const char* FontCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ 1234567890:,";
constexpr int GlyphWidth = 24, GlyphHeight = 42;

} // namespace

TsgTextCanvas::TsgTextCanvas(int32_t tag) : TsgCanvas(tag) {
    const uint8_t* data = nullptr;
    size_t size = 0;
    const bool found = FindProgramResource("TGA", "FONT", data, size);
    FontTexture = std::make_unique<TsgTexture>();
    Scale = 1.0f;
    if (Tag != 0) FontTexture->SetTag(Tag);
    FontTexture->DisableAllUnits = true;
    if (found) {
        TMemoryStream stream(data, size);
        FontTexture->GetTexmap()->LoadTGAStream(stream, 0, 0, "FONT");
    } else {
        Log("engine", "no FONT resource; text is drawn without its picture");
    }
    FontTexture->SetTextureUnit(0);
    TsgTexmap* texmap = FontTexture->GetTexmap();
    texmap->SetLinearFilter(true);
    texmap->SetWrapRepeat(true);
    texmap->Prepare();
    FontTexture->GetEnvironment()->SetMode(emReplace); // white ink, alpha from the picture
    FontTexture->GetAutoCoord()->SetGenS(false);
    FontTexture->GetAutoCoord()->SetGenT(false);
    BuildGlyphTable();
}

TsgTextCanvas::~TsgTextCanvas() = default;

void TsgTextCanvas::BuildGlyphTable() {
    const size_t count = std::strlen(FontCharacters);
    for (size_t i = 0; i < count; ++i) {
        const int column = int(i % 9), row = int(i / 9);
        const float x = float(std::lround(column * 24.2 + 13.0));
        const float y = float(row * 48 + 8);
        TsgGlyph& g = Glyphs[static_cast<unsigned char>(FontCharacters[i])];
        g.TexLeft = x / 256.0f;
        g.TexRight = (x + GlyphWidth) / 256.0f;
        // The picture is uploaded bottom row first, so t = 1 is its top edge.
        g.TexTop = (256.0f - y) / 256.0f;
        g.TexBottom = (256.0f - y - GlyphHeight) / 256.0f;
        g.Width = GlyphWidth;
        g.Height = GlyphHeight;
    }
}

bool TsgTextCanvas::Action() {
    CheckGLError("TsgTextCanvas.Action_1");
    if (GLCaps.Multitexture) glActiveTextureARB(GL_TEXTURE0_ARB);
    // The depth, lighting and colour groups are saved in one push, and none of their state changes while the
    // transform group is pushed: Mesa 22 forgets, at an outer pop, what changed under an inner push.
    glPushAttrib(GL_DEPTH_BUFFER_BIT | GL_LIGHTING_BIT | GL_COLOR_BUFFER_BIT);
    // Reset the texture matrix of unit 0; popping the transform group brings back the matrix mode.
    glPushAttrib(GL_TRANSFORM_BIT);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glPopAttrib();
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // Origin at the top left, y downwards, in pixels divided by the scale. A scale that is not a finite
    // number above 0 gives a projection that shows no text, so none is drawn.
    const bool visible = Scale > 0.0f && std::isfinite(Scale);
    if (Rect.Right > 0 && Rect.Bottom > 0 && visible) {
        const double k = 1.0 / double(Scale);
        glOrtho(0.0, k * Rect.Right, k * Rect.Bottom, 0.0, 0.0, 1.0);
    }
    glMatrixMode(GL_MODELVIEW);
    glDisable(GL_CULL_FACE);
    CheckGLError("TsgTextCanvas.Action_2");
    // The texture's own restore switches 2D texturing off again, hence the enable below.
    FontTexture->Action();
    CheckGLError("TsgTextCanvas.Action_3");
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    // The picture's white background (alpha 1) is discarded; ink blends in by 1 - alpha.
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_LESS, 1.0f);
    glBlendFunc(GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA);
    glEnable(GL_BLEND);

    const int32_t lineHeight = Glyphs[static_cast<unsigned char>('A')].Height;
    float y = 0.0f;
    const size_t lineCount = visible ? Lines.size() : 0;
    for (size_t i = 0; i < lineCount; ++i) {
        const std::string& line = Lines[i];
        float x = 0.0f;
        for (char ch : line) {
            const unsigned char c = static_cast<unsigned char>(ch >= 'a' && ch <= 'z' ? ch - 'a' + 'A' : ch);
            const TsgGlyph& g = Glyphs[c];
            const float w = float(g.Width), h = float(g.Height);
            glBegin(GL_TRIANGLE_FAN);
            glColor3f(1.0f, 1.0f, 1.0f);
            glTexCoord2f(g.TexLeft, g.TexTop);
            glVertex2f(x, y);
            glTexCoord2f(g.TexRight, g.TexTop);
            glVertex2f(x + w, y);
            glTexCoord2f(g.TexRight, g.TexBottom);
            glVertex2f(x + w, y + h);
            glTexCoord2f(g.TexLeft, g.TexBottom);
            glVertex2f(x, y + h);
            glEnd();
            x += w;
        }
        y += float(lineHeight); // empty lines too
    }

    glDisable(GL_TEXTURE_2D);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
    return true;
}
