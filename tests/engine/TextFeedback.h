// Captures what a text drawing sends to GL through feedback mode: each polygon's window-space corners with
// colour and texture coordinates, y measured from the top of an 800 x 600 frame.
#pragma once

#include "platform/OpenGL.h"

#include <algorithm>
#include <functional>
#include <vector>

struct TFeedbackVertex {
    float X, Y, R, G, B, A, S, T;
};

// One drawn quad: the bounding box of the triangles a glyph's fan was split into.
struct TFeedbackQuad {
    float Left, Top, Right, Bottom;
    std::vector<TFeedbackVertex> Vertices;
};

inline std::vector<TFeedbackQuad> CaptureQuads(const std::function<void()>& draw, int frameHeight = 600) {
    std::vector<GLfloat> buffer(1 << 20);
    glFeedbackBuffer(GLsizei(buffer.size()), GL_3D_COLOR_TEXTURE, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    const GLint used = glRenderMode(GL_RENDER);
    std::vector<TFeedbackQuad> quads;
    // Every glyph fan comes out as two triangles; pair them back into one quad.
    std::vector<TFeedbackVertex> pending;
    int triangles = 0;
    for (GLint i = 0; i < used;) {
        const GLint token = GLint(buffer[size_t(i++)]);
        if (token != GL_POLYGON_TOKEN) break;
        const GLint n = GLint(buffer[size_t(i++)]);
        for (GLint v = 0; v < n; ++v, i += 11) {
            const GLfloat* f = &buffer[size_t(i)];
            pending.push_back({f[0], float(frameHeight) - f[1], f[3], f[4], f[5], f[6], f[7], f[8]});
        }
        if (++triangles % 2 == 0) {
            TFeedbackQuad q{1e9f, 1e9f, -1e9f, -1e9f, pending};
            for (const auto& v : pending) {
                q.Left = std::min(q.Left, v.X), q.Right = std::max(q.Right, v.X);
                q.Top = std::min(q.Top, v.Y), q.Bottom = std::max(q.Bottom, v.Y);
            }
            quads.push_back(q);
            pending.clear();
        }
    }
    return quads;
}
