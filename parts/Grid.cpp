// The grid effect: a 40 x 40 vertex grid over the screen whose texture coordinates carry the perspective.
#include "parts/Grid.h"

#include "engine/Primitive.h"
#include "engine/Texture.h"
#include "maths/Maths.h"
#include "parts/PartKit.h"
#include "platform/OpenGL.h"

#include <cmath>

T8x8::T8x8() = default;
T8x8::~T8x8() = default;

void T8x8::Init(TDemoContext& context) {
    TDemoPartClass::Init(context);
    Columns = 40;
    Rows = 40;

    Grid = std::make_unique<TsgPrimitive>();
    Grid->UsePositions3();
    Grid->UseTriangles();
    Grid->UseTexCoords2();
    Grid->SetVertexCount(Columns * Rows);
    Grid->SetIndexCount((Columns - 1) * (Rows - 1) * 6);
    for (int32_t r = 0; r < Rows; ++r)
        for (int32_t c = 0; c < Columns; ++c)
            Grid->SetPosition(r * Columns + c, 2.0f * float(c) / float(Columns - 1) - 1.0f,
                              2.0f * float(r) / float(Rows - 1) - 1.0f, 0.0f);
    size_t i = 0;
    for (int32_t r = 0; r + 1 < Rows; ++r)
        for (int32_t c = 0; c + 1 < Columns; ++c) {
            const int32_t a = r * Columns + c, b = a + 1, d = a + Columns, e = d + 1;
            for (int32_t k : {a, e, d, a, b, e})
                Grid->Indexes[i++] = k;
        }
    Grid->SelectPaintPath();

    // The picture and texture of the fading background "Back1".
    Texture = MakePartTexture({"bg.tga", 512, 256, GL_RGB, /*unit*/ 0, /*repeat*/ true, emDecal});
}

void T8x8::Signal(float value) {
    TDemoPartClass::Signal(value);
}

void T8x8::UpdateTexCoords(double time) {
    if (!Grid || Columns <= 0 || Rows <= 0) return;
    const float h = static_cast<float>(90.0 * vellum_sin(time / 128.0) + 100.0);
    const float step = 200.0f / float(Columns);
    // The horizon row lies at Y = 0, where the distance |h / Y| is infinite; it takes the distance of its
    // neighbour rows (the smallest |Y| of the grid) so every coordinate stays finite.
    const float nearestY = 200.0f / float(Rows);
    const float timeF = static_cast<float>(time);
    float y = -100.0f;
    for (int32_t r = 0; r < Rows; ++r) {
        const float k = std::fabs(y) < 1e-3f ? h / nearestY : std::fabs(h / y);
        float x = -100.0f;
        for (int32_t c = 0; c < Columns; ++c) {
            Grid->SetTexCoord(0, r * Columns + c, k * x / 255.0f, (k * 100.0f + timeF) / 255.0f);
            x += step;
        }
        y += 200.0f / float(Rows);
    }
}

void T8x8::PaintFrame(bool first, float frameDelta, double time) {
    TDemoPartClass::PaintFrame(first, frameDelta, time);
    // The coordinates follow from the time alone and only feed the drawing: unseen, neither is done.
    const bool drawn = !DrawingDiscarded();
    if (drawn) UpdateTexCoords(time);
    TFlatDrawGuard guard(GL_DEPTH_BUFFER_BIT); // every paint, first or not
    glDisable(GL_LIGHTING);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1, 1, 1, -1, -1, 1); // y grows downwards: row 0 is the top edge
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor3f(1.0f, 1.0f, 1.0f);
    if (Texture) Texture->Action();
    if (Grid && drawn) Grid->Action();
    if (Texture) Texture->Restore();
}
