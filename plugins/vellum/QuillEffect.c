/* The "quill" effect: glowing feathers fanned about the centre, their barbs waving; a burst flares them
   and throws a ring of sparks. Additive lines over a gradient backdrop (drawn only when clearing). */
#include "maths/Maths.h"
#include "plugins/vellum/Vellum.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <math.h>

/* Turns vellum_state into line geometry afresh for each paint. quill_paint derives one flare value
   from the last burst's age and passes it to the core, the shafts and the barbs. Barbs and shaft
   line sample the same curve, quill_shaft, so the barbs stay rooted however it bends. All feathers
   are built into quill_lines before any is sent, then drawn twice; the sparks come last and read
   the burst themselves. */
#define QUILL_PI 3.14159265f
#define QUILL_SHAFT_STEPS 40
#define QUILL_BARBS 56 /* per side */
#define QUILL_BARB_SEGMENTS 4

/* The direction leaves out the lift in z, so barbs are laid out as if the feather were flat and
   take only their starting height from pz. */
typedef struct QuillFrame {
    float px, py, pz; /* shaft point */
    float tx, ty;     /* shaft direction in the plane, unit */
} QuillFrame;

/* Works along the feather's axis (dx, dy) and across it (-dy, dx), with u from 0 at the root to 1
   at the tip. quillCount divides the angle and must not be zero, which the loops over k ensure. */
static void quill_shaft(int k, float u, float flare, QuillFrame* f) {
    const VellumState* s = &vellum_state;
    const float angle = 2.0f * QUILL_PI * (float)k / (float)s->quillCount + s->anim * 0.15f;
    const float dx = vellum_cosf(angle), dy = vellum_sinf(angle);
    const float length = 2.35f * (1.0f + 0.12f * flare);
    const float bend = 0.38f * vellum_sinf(s->anim * 0.8f + (float)k * 1.7f);
    const float lift = 0.45f * vellum_sinf(s->anim * 0.6f + (float)k * 2.3f);
    /* Bend and lift grow with u squared, so the root stays at radius 0.22 while the tip swings:
       unflared, it lies 0.22 + 2.35 = 2.57 out and up to 0.38 aside. */
    const float along = 0.22f + u * length, side = bend * u * u;
    f->px = dx * along - dy * side;
    f->py = dy * along + dx * side;
    f->pz = lift * u * u;
    const float ta = length, ts = 2.0f * bend * u;
    const float tl = sqrtf(ta * ta + ts * ts);
    f->tx = (dx * ta - dy * ts) / tl;
    f->ty = (dy * ta + dx * ts) / tl;
}

/* The vane: narrow at the quill's root, widest past the middle, rounded at the tip. */
static float quill_vane_width(float u) {
    /* Maps u from 0.08..1 to 0..1, so 0.54 gives 0.5. Within that range the sine is positive, as
       the fractional power needs. */
    const float v = (u - 0.08f) / 0.92f;
    if (v <= 0.0f || v >= 1.0f) return 0.0f;
    return 0.58f * vellum_powf(vellum_sinf(QUILL_PI * v), 0.6f) * (1.0f - 0.35f * u);
}

/* One feather's lines, built once per paint and sent by both passes: positions are shared, the passes
   differ only in alpha. Static, so a paint allocates nothing. */
#define QUILL_BARB_VERTICES (2 * QUILL_BARBS * QUILL_BARB_SEGMENTS * 2)
#define QUILL_SHAFT_VERTICES (QUILL_SHAFT_STEPS + 1)

/* Room for the fullest feather: 2 sides x 56 barbs x 4 segments x 2 ends = 896 vertices. Barbs
   without width are skipped, so only the first barbVertices entries belong to the current paint. */
typedef struct QuillLines {
    int barbVertices;
    float barbPos[QUILL_BARB_VERTICES][3];
    float barbRgb[QUILL_BARB_VERTICES][3];
    float barbFade[QUILL_BARB_VERTICES]; /* alpha before the pass's scale */
    float shaftPos[QUILL_SHAFT_VERTICES][3];
    float shaftFade[QUILL_SHAFT_VERTICES];
} QuillLines;

/* Indexed by feather, so quillCount must not exceed VELLUM_QUILLS_MAX. */
static QuillLines quill_lines[VELLUM_QUILLS_MAX];
/* One pass's colours, rebuilt per feather and pass. */
static float quill_barb_colours[QUILL_BARB_VERTICES][4];
static float quill_shaft_colours[QUILL_SHAFT_VERTICES][4];

static void quill_build_feather(int k, const VellumPalette* p, float flare, QuillLines* lines) {
    const VellumState* s = &vellum_state;
    const float bright = 1.0f + flare;
    QuillFrame f;
    int n = 0;
    for (int side = -1; side <= 1; side += 2) {
        for (int i = 0; i < QUILL_BARBS; ++i) {
            const float u = ((float)i + 0.5f) / (float)QUILL_BARBS;
            float width = quill_vane_width(u) * (1.0f + 0.55f * flare);
            /* No time enters the seed, so a split stays with its barb from paint to paint. Within
               a feather the offset reaches 111 at most, well under the 1000 between feathers, so
               no two barbs share a seed. */
            const uint32_t seed = (uint32_t)(k * 1000 + i * 2 + (side > 0));
            if (vellum_hash(seed) < 0.07f) width *= 0.55f; /* the odd split in the vane */
            if (width <= 0.0f) continue;
            quill_shaft(k, u, flare, &f);
            const float r = fminf(1.0f, (p->quillBase.r + (p->quillTip.r - p->quillBase.r) * u) * bright);
            const float g = fminf(1.0f, (p->quillBase.g + (p->quillTip.g - p->quillBase.g) * u) * bright);
            const float b = fminf(1.0f, (p->quillBase.b + (p->quillTip.b - p->quillBase.b) * u) * bright);
            /* Barbs sweep back towards the tip, wave, and open up when the quill flares. */
            float angle = 0.85f - 0.45f * flare +
                          0.13f * vellum_sinf(s->anim * 2.3f + u * 9.0f + (float)side + (float)k * 0.7f);
            float x = f.px, y = f.py, z = f.pz;
            const float step = width / QUILL_BARB_SEGMENTS;
            for (int j = 0; j < QUILL_BARB_SEGMENTS; ++j) {
                /* Across the shaft, mirrored by side. The angle is measured from here towards the
                   tip: 0 stands straight out, a quarter turn lies along the shaft, so a smaller
                   angle opens the barb. */
                const float sx = -f.ty * (float)side, sy = f.tx * (float)side;
                const float ca = vellum_cosf(angle), sa = vellum_sinf(angle);
                const float nx = x + (sx * ca + f.tx * sa) * step;
                const float ny = y + (sy * ca + f.ty * sa) * step;
                const float nz = z - 0.02f * step * (float)j;
                /* Each segment starts at the fade the last one ended on, from 1 to 0.75 down to
                   0.25 to 0, so the barb dies away without steps. */
                const float ends[2][4] = {{x, y, z, 1.0f - (float)j / QUILL_BARB_SEGMENTS},
                                          {nx, ny, nz, 1.0f - (float)(j + 1) / QUILL_BARB_SEGMENTS}};
                for (int e = 0; e < 2; ++e, ++n) {
                    lines->barbPos[n][0] = ends[e][0];
                    lines->barbPos[n][1] = ends[e][1];
                    lines->barbPos[n][2] = ends[e][2];
                    lines->barbRgb[n][0] = r;
                    lines->barbRgb[n][1] = g;
                    lines->barbRgb[n][2] = b;
                    lines->barbFade[n] = ends[e][3];
                }
                x = nx, y = ny, z = nz;
                angle += 0.12f; /* barbs curl towards the tip */
            }
        }
    }
    lines->barbVertices = n;
    for (int i = 0; i <= QUILL_SHAFT_STEPS; ++i) {
        const float u = (float)i / QUILL_SHAFT_STEPS;
        quill_shaft(k, u, flare, &f);
        lines->shaftPos[i][0] = f.px;
        lines->shaftPos[i][1] = f.py;
        lines->shaftPos[i][2] = f.pz;
        lines->shaftFade[i] = 0.9f - 0.6f * u;
    }
}

/* Expects quill_paint to have enabled the vertex and colour arrays. glDrawArrays has read them by
   the time it returns, so the next call may overwrite the shared colour buffers. */
static void quill_draw_feather(const QuillLines* lines, float alphaScale) {
    for (int n = 0; n < lines->barbVertices; ++n) {
        quill_barb_colours[n][0] = lines->barbRgb[n][0];
        quill_barb_colours[n][1] = lines->barbRgb[n][1];
        quill_barb_colours[n][2] = lines->barbRgb[n][2];
        quill_barb_colours[n][3] = alphaScale * lines->barbFade[n];
    }
    glVertexPointer(3, GL_FLOAT, 0, lines->barbPos);
    glColorPointer(4, GL_FLOAT, 0, quill_barb_colours);
    glDrawArrays(GL_LINES, 0, lines->barbVertices);

    /* The shaft, whiter than the vane. */
    for (int i = 0; i < QUILL_SHAFT_VERTICES; ++i) {
        quill_shaft_colours[i][0] = 1.0f;
        quill_shaft_colours[i][1] = 1.0f;
        quill_shaft_colours[i][2] = 0.95f;
        quill_shaft_colours[i][3] = alphaScale * lines->shaftFade[i];
    }
    glVertexPointer(3, GL_FLOAT, 0, lines->shaftPos);
    glColorPointer(4, GL_FLOAT, 0, quill_shaft_colours);
    glDrawArrays(GL_LINE_STRIP, 0, QUILL_SHAFT_VERTICES);
}

/* Replaces both matrices with a unit square, so it has to run before the paint sets its camera. It
   leaves blending on. */
static void quill_backdrop(const VellumPalette* p) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, 1.0, 0.0, 1.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_BLEND);
    glBegin(GL_QUADS);
    glColor3f(p->backBottom.r, p->backBottom.g, p->backBottom.b);
    glVertex2f(0.0f, 0.0f);
    glVertex2f(1.0f, 0.0f);
    glColor3f(p->backTop.r, p->backTop.g, p->backTop.b);
    glVertex2f(1.0f, 1.0f);
    glVertex2f(0.0f, 1.0f);
    glEnd();
    glEnable(GL_BLEND);
}

/* The centre's alpha stops growing at a flare of 1, at 0.85, while the radius, 1.7 by then, goes
   on. */
static void quill_core(const VellumPalette* p, float flare) {
    const float radius = 0.9f + 0.8f * flare;
    glBegin(GL_TRIANGLE_FAN);
    glColor4f(p->glow.r, p->glow.g, p->glow.b, 0.45f + 0.4f * fminf(flare, 1.0f));
    glVertex3f(0.0f, 0.0f, 0.0f);
    glColor4f(p->glow.r, p->glow.g, p->glow.b, 0.0f);
    /* The 49th point repeats the first to close the fan. */
    for (int i = 0; i <= 48; ++i) {
        const float a = 2.0f * QUILL_PI * (float)i / 48.0f;
        glVertex3f(radius * vellum_cosf(a), radius * vellum_sinf(a), 0.0f);
    }
    glEnd();
}

static void quill_sparks(const VellumPalette* p) {
    const VellumState* s = &vellum_state;
    const float age = s->anim - s->burstStart;
    /* Spark positions are worked out from the age, not stored, so nothing has to be moved on
       between paints. At age 3 the decay is exp(-4.8), under 1%, so stopping there hardly shows. */
    if (age < 0.0f || age > 3.0f || s->burstStrength <= 0.0f) return;
    const float fade = fminf(1.0f, s->burstStrength) * vellum_expf(-age * 1.6f);
    glPointSize(3.0f);
    glBegin(GL_POINTS);
    for (int i = 0; i < VELLUM_SPARKS; ++i) {
        /* At age 1 and speed 1, a burst of strength 1 puts the spark 0.3 + 1.6 = 1.9 out, one of
           strength 0.5 only 1.5. */
        const float r = 0.3f + age * s->sparkSpeed[i] * 1.6f * (0.5f + 0.5f * s->burstStrength);
        const float a = s->sparkAngle[i] + age * 0.6f; /* a slow swirl */
        const float twinkle = 0.6f + 0.4f * vellum_sinf(age * 20.0f + (float)i);
        glColor4f(fminf(1.0f, p->glow.r + 0.3f), fminf(1.0f, p->glow.g + 0.3f), fminf(1.0f, p->glow.b + 0.3f),
                  fade * twinkle);
        glVertex3f(r * vellum_cosf(a), r * vellum_sinf(a), 0.1f * vellum_sinf(a * 3.0f));
    }
    glEnd();
}

void quill_paint(int32_t first) {
    const VellumState* s = &vellum_state;
    VellumPalette p;
    vellum_palette(&p);
    vellum_begin(first, &p.backBottom);
    if (first != 0) quill_backdrop(&p);

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, 4.0 / 3.0, 0.5, 50.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(0.0, 0.0, 6.2, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
    glRotatef(22.0f * vellum_sinf(s->anim * 0.31f), 1.0f, 0.0f, 0.0f);
    glRotatef(14.0f * vellum_sinf(s->anim * 0.23f + 1.0f), 0.0f, 1.0f, 0.0f);

    const float age = s->anim - s->burstStart;
    /* A burst of strength 1 is down to 0.33 at age 0.5. Without the test, a start still ahead of
       anim would make the exponential grow past 1. */
    const float flare = age >= 0.0f ? s->burstStrength * vellum_expf(-age * 2.2f) : 0.0f;

    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glEnable(GL_LINE_SMOOTH);
    glEnable(GL_POINT_SMOOTH);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    quill_core(&p, flare);
    /* Building first lets both passes use the same geometry, and lets the glow of every feather go
       down before any fine line. */
    for (int k = 0; k < s->quillCount; ++k)
        quill_build_feather(k, &p, flare, &quill_lines[k]);
    /* A wide faint pass for the glow, then the fine lines. */
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    /* The glow is faint and wide: its edges need no smoothing, which on a software rasteriser costs as
       much as the rest of the frame. */
    glDisable(GL_LINE_SMOOTH);
    glLineWidth(4.0f);
    for (int k = 0; k < s->quillCount; ++k)
        quill_draw_feather(&quill_lines[k], 0.07f);
    glEnable(GL_LINE_SMOOTH);
    glLineWidth(1.2f);
    for (int k = 0; k < s->quillCount; ++k)
        quill_draw_feather(&quill_lines[k], 0.55f);
    /* Puts back the caller's array pointers, which would otherwise keep pointing into the static
       buffers. */
    glPopClientAttrib();
    quill_sparks(&p);

    vellum_end();
}
