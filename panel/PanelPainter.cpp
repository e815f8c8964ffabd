// ImGui's triangles as client-side vertex arrays, one scissored glDrawElements per command.
#include "panel/PanelPainter.h"

#include "platform/OpenGL.h"

#include <imgui.h>

#include <cstddef>
#include <cstdint>

TPanelPainter::TPanelPainter() {
    ImGuiIO& io = ImGui::GetIO();
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    // The caller's unpack settings are put aside, because ImGui's atlas rows follow one another
    // without padding and a leftover row length would skew them.
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Only level 0 is uploaded. GL's default minifying filter expects mipmaps, and without them
    // the texture would count as incomplete and not be applied.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    glPopClientAttrib();
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    FontTexture = texture;
    // The texture's name travels inside ImGui's texture ID; Render casts it back when it binds
    // each command's texture.
    io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(FontTexture)));
}

// Deleting the texture needs the rendering context still current.
TPanelPainter::~TPanelPainter() {
    GLuint texture = FontTexture;
    if (texture) glDeleteTextures(1, &texture);
}

void TPanelPainter::Render(const ImDrawData& data) {
    // The size in framebuffer pixels, which differs from the display size on a scaled screen. An
    // empty one returns before anything is pushed, so pushes and pops stay paired.
    const int width = static_cast<int>(data.DisplaySize.x * data.FramebufferScale.x);
    const int height = static_cast<int>(data.DisplaySize.y * data.FramebufferScale.y);
    if (width <= 0 || height <= 0) return;

    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_TRANSFORM_BIT |
                 GL_VIEWPORT_BIT | GL_SCISSOR_BIT | GL_TEXTURE_BIT | GL_CURRENT_BIT | GL_POLYGON_BIT |
                 GL_LIGHTING_BIT);
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    // Whatever the parts left switched on, the panel wants plain blended, textured triangles.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_FOG);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glEnable(GL_SCISSOR_TEST);
    glEnable(GL_TEXTURE_2D);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    // Multiplies the vertex colour by the texel, which is how one atlas serves text of any colour.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    // A normal array left on would make GL read the old pointer for every vertex drawn here.
    glDisableClientState(GL_NORMAL_ARRAY);

    glViewport(0, 0, width, height);
    // The attribute stack does not hold matrices, so each of the three is pushed on its own stack.
    // The texture matrix is reset too, or a leftover one would shift the glyphs' coordinates.
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    const ImVec2 origin = data.DisplayPos;
    // Bottom and top are swapped so that y grows downwards as in ImGui, with DisplayPos at the top
    // left corner.
    glOrtho(origin.x, origin.x + data.DisplaySize.x, origin.y + data.DisplaySize.y, origin.y, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();

    const ImVec2 scale = data.FramebufferScale;
    for (int n = 0; n < data.CmdListsCount; ++n) {
        const ImDrawList* list = data.CmdLists[n];
        const ImDrawVert* vertices = list->VtxBuffer.Data;
        const ImDrawIdx* indices = list->IdxBuffer.Data;
        const GLsizei stride = sizeof(ImDrawVert);
        // The indices count from the start of their own list's vertices, so the three pointers are
        // set again for each list.
        glVertexPointer(2, GL_FLOAT, stride,
                        reinterpret_cast<const char*>(vertices) + offsetof(ImDrawVert, pos));
        glTexCoordPointer(2, GL_FLOAT, stride,
                          reinterpret_cast<const char*>(vertices) + offsetof(ImDrawVert, uv));
        glColorPointer(4, GL_UNSIGNED_BYTE, stride,
                       reinterpret_cast<const char*>(vertices) + offsetof(ImDrawVert, col));
        for (const ImDrawCmd& command : list->CmdBuffer) {
            // ImDrawCallback_ResetRenderState is a marker value and not a function, so it must not
            // be called. Either way the command holds no triangles to draw.
            if (command.UserCallback) {
                if (command.UserCallback != ImDrawCallback_ResetRenderState)
                    command.UserCallback(list, &command);
                continue;
            }
            // Clip rectangles come in ImGui's display coordinates and become framebuffer pixels:
            // at origin 0 and scale 2, x from 10 to 60 becomes 20 to 120.
            const float left = (command.ClipRect.x - origin.x) * scale.x;
            const float top = (command.ClipRect.y - origin.y) * scale.y;
            const float right = (command.ClipRect.z - origin.x) * scale.x;
            const float bottom = (command.ClipRect.w - origin.y) * scale.y;
            // Nothing would show, and glScissor rejects a negative size.
            if (right <= left || bottom <= top) continue;
            // GL counts scissor rows from the bottom.
            glScissor(static_cast<GLint>(left), static_cast<GLint>(height - bottom),
                      static_cast<GLsizei>(right - left), static_cast<GLsizei>(bottom - top));
            glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(reinterpret_cast<intptr_t>(command.GetTexID())));
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(command.ElemCount),
                           sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                           indices + command.IdxOffset);
        }
    }

    // A pop acts on the stack of the current matrix mode, so each needs its mode set first. This
    // comes before glPopAttrib, which brings back the caller's mode.
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_TEXTURE);
    glPopMatrix();
    glPopClientAttrib();
    glPopAttrib(); // the matrix mode too (GL_TRANSFORM_BIT)
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
}
