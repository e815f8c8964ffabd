// The edit overlay and the frozen frame.
#include "runtime/EditOverlay.h"

#include "engine/TextCanvas.h"
#include "platform/OpenGL.h"
#include "platform/Window.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr float kTextScale = 0.5f; // 12 x 21 pixels a glyph: 66 characters a line
constexpr int kGlyphWidth = 12, kLineHeight = 21;

// Everything the overlay and the frozen frame change, saved: attributes of every group (texture bindings
// among them), the client's pixel storage, the three matrices, the texture unit.
class TSavedState {
public:
    TSavedState() {
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
        if (GLCaps.Multitexture) glActiveTextureARB(GL_TEXTURE0_ARB);
        glMatrixMode(GL_TEXTURE);
        glPushMatrix();
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
    }
    ~TSavedState() {
        if (GLCaps.Multitexture) glActiveTextureARB(GL_TEXTURE0_ARB);
        glMatrixMode(GL_TEXTURE);
        glPopMatrix();
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
        glPopClientAttrib();
        glPopAttrib(); // the matrix mode and the active unit come back with it
    }
};

// Flat 2-D drawing in window pixels, y downwards, nothing of the parts' state in the way.
void PlainPixels(int width, int height) {
    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_FOG);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glDisable(GL_BLEND);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    GLint units = 1;
    if (GLCaps.Multitexture) glGetIntegerv(GL_MAX_TEXTURE_UNITS_ARB, &units);
    for (GLint unit = units - 1; unit >= 0; --unit) {
        if (GLCaps.Multitexture) glActiveTextureARB(GL_TEXTURE0_ARB + static_cast<GLenum>(unit));
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_TEXTURE_1D);
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
    }
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, width, height, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void Band(int top, int rows, int columns, float r, float g, float b) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(r, g, b, 0.7f);
    const float right = static_cast<float>(columns * kGlyphWidth + 8);
    const float bottom = static_cast<float>(top + rows * kLineHeight + 4);
    glBegin(GL_QUADS);
    glVertex2f(0, static_cast<float>(top));
    glVertex2f(right, static_cast<float>(top));
    glVertex2f(right, bottom);
    glVertex2f(0, bottom);
    glEnd();
    glDisable(GL_BLEND);
}

// Where the line of `text` that starts at `at` ends: at most a line's width, broken at a space.
size_t LineEnd(const std::string& text, size_t at) {
    size_t end = std::min(text.size(), at + kOverlayColumns);
    if (end < text.size()) {
        const size_t space = text.rfind(' ', end);
        if (space != std::string::npos && space > at) end = space;
    }
    return end;
}

// Where the next line starts after one that ends at `end`: the spaces at the break are dropped.
size_t NextLineStart(const std::string& text, size_t end) {
    while (end < text.size() && text[end] == ' ')
        ++end;
    return end;
}

size_t WrappedLineCount(const std::string& text) {
    size_t count = 0;
    for (size_t at = 0; at < text.size(); at = NextLineStart(text, LineEnd(text, at)))
        ++count;
    return count;
}

} // namespace

void FormatMore(char* out, size_t size, size_t count) {
    char digits[32];
    const int length = std::snprintf(digits, sizeof digits, "%zu", count);
    char grouped[48];
    size_t g = 0;
    for (int i = 0; i < length; ++i) {
        if (i > 0 && (length - i) % 3 == 0) grouped[g++] = ' ';
        grouped[g++] = digits[i];
    }
    grouped[g] = '\0';
    std::snprintf(out, size, "... and %s more", grouped);
}

size_t LayOutErrors(const std::vector<std::string>& errors, size_t total, size_t first,
                    std::vector<std::string>& lines) {
    size_t count = first, shown = 0;
    for (const std::string& error : errors) {
        // Room for the line that says how many more there are, unless this is the last error of all.
        const bool last = shown + 1 == total;
        if (count + WrappedLineCount(error) + (last ? 0 : 1) > kOverlayRows) break;
        for (size_t at = 0; at < error.size();) {
            const size_t end = LineEnd(error, at);
            if (count == lines.size()) lines.emplace_back();
            lines[count++].assign(error, at, end - at);
            at = NextLineStart(error, end);
        }
        ++shown;
    }
    if (shown < total) {
        char text[64];
        FormatMore(text, sizeof text, total - shown);
        if (count == lines.size()) lines.emplace_back();
        lines[count++].assign(text);
    }
    return count;
}

//----------------------------------------------------------------------------------------------------------
// TEditOverlay

TEditOverlay::TEditOverlay(TPlatformWindow& window) {
    {
        // The font's upload leaves its texture bound: the parts, made before, would draw with it.
        TSavedState saved;
        Text = std::make_unique<TsgTextCanvas>();
    }
    Text->SetCanvas(&window);
    Text->FitToWindow();
    if (Text->GetRect().Right > 0 && Text->GetRect().Bottom > 0) {
        Width = Text->GetRect().Right;
        Height = Text->GetRect().Bottom;
    } else {
        Text->SetRect({0, 0, Width, Height});
    }
    Text->SetScale(kTextScale);
}

TEditOverlay::~TEditOverlay() = default;

void TEditOverlay::Draw() {
    if (Lines.empty()) return;
    TSavedState saved;
    PlainPixels(Width, Height);
    const size_t errorsFrom = std::min(FirstErrorLine, Lines.size());
    size_t widest = 0, widestError = 0;
    for (size_t i = 0; i < Lines.size(); ++i) {
        size_t& width = i < errorsFrom ? widest : widestError;
        width = std::max(width, Lines[i].size());
    }
    if (errorsFrom > 0) Band(0, static_cast<int>(errorsFrom), static_cast<int>(widest), 0.0f, 0.0f, 0.0f);
    if (errorsFrom < Lines.size()) {
        Band(static_cast<int>(errorsFrom) * kLineHeight, static_cast<int>(Lines.size() - errorsFrom),
             static_cast<int>(widestError), 0.5f, 0.0f, 0.0f);
    }
    Text->Lines.swap(Lines); // lent for the draw: no copy of the strings

    Text->Action();
    Text->Lines.swap(Lines);
}

void ClearFrame() {
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_SCISSOR_BIT);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glPopAttrib();
}

//----------------------------------------------------------------------------------------------------------
// TFrozenFrame

TFrozenFrame::~TFrozenFrame() {
    if (Texture) {
        const GLuint name = Texture;
        glDeleteTextures(1, &name);
    }
}

void TFrozenFrame::Capture() {
    TSavedState saved;
    if (!Texture) {
        GLuint name = 0;
        glGenTextures(1, &name);
        Texture = name;
        TextureSize = 1;
        while (TextureSize < std::max(Width, Height))
            TextureSize *= 2;
        glBindTexture(GL_TEXTURE_2D, Texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, TextureSize, TextureSize, 0, GL_RGB, GL_UNSIGNED_BYTE,
                     nullptr);
    }
    glBindTexture(GL_TEXTURE_2D, Texture);
    glReadBuffer(GL_BACK);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, Width, Height);
}

void TFrozenFrame::Draw() const {
    if (!Texture) return;
    TSavedState saved;
    PlainPixels(Width, Height);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, Texture);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    const float u = static_cast<float>(Width) / static_cast<float>(TextureSize);
    const float v = static_cast<float>(Height) / static_cast<float>(TextureSize);
    const float w = static_cast<float>(Width), h = static_cast<float>(Height);
    // The copy's rows run bottom-up; the projection's y runs downwards.
    glBegin(GL_QUADS);
    glTexCoord2f(0, v);
    glVertex2f(0, 0);
    glTexCoord2f(u, v);
    glVertex2f(w, 0);
    glTexCoord2f(u, 0);
    glVertex2f(w, h);
    glTexCoord2f(0, 0);
    glVertex2f(0, h);
    glEnd();
}
