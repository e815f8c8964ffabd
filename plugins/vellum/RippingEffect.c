/* The ripping effect: a sheet of vellum in perspective, rippling under drops and tearing open from the
   top along a ragged line; light leaks through the gap and loose fibres stand off the torn edges.
   Without the first-frame flag the gap shows whatever was drawn before. */
#include "maths/Maths.h"
#include "plugins/vellum/Vellum.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <math.h>

/* Rebuilds, shades and draws a two-part grid for each paint. sheet_build places the points and
   records in sheet_open how far each row has parted; sheet_shade reads both to colour the points,
   and the gap glow, the sheet and the fibres then draw from the results. What is drawn later
   covers what came before, so the order matters: the glow lies under the paper, the fibres on top. */
#define SHEET_ROWS VELLUM_SHEET_ROWS
#define SHEET_COLS 28 /* per half */
#define SHEET_W 2.7f
#define SHEET_H 2.1f

/* Both halves of the sheet, rebuilt every paint; [half][row][column]. */
static float sheet_pos[2][SHEET_ROWS + 1][SHEET_COLS + 1][3];
static float sheet_col[2][SHEET_ROWS + 1][SHEET_COLS + 1][3];
static float sheet_open[SHEET_ROWS + 1];

static float row_y(int r) {
    return SHEET_H - 2.0f * SHEET_H * (float)r / SHEET_ROWS;
}

/* No time enters the formula, so the line keeps its course while the tear widens. tearJitter is
   read for SHEET_ROWS + 1 rows. */
static float tear_x(int r) {
    const float y = row_y(r);
    return 0.2f * vellum_sinf(y * 2.3f + 0.7f) + 0.07f * vellum_sinf(y * 7.1f + 2.0f) +
           0.045f * vellum_state.tearJitter[r];
}

static float sheet_height(float x, float y) {
    const VellumState* s = &vellum_state;
    const float a = s->anim;
    float h = 0.035f * vellum_sinf(1.7f * x + 1.1f * a) * vellum_sinf(1.3f * y - 0.7f * a) +
              0.018f * vellum_sinf(2.9f * x - 2.1f * y + 1.6f * a);
    for (int i = 0; i < VELLUM_DROPS; ++i) {
        const VellumDrop* d = &s->drops[i];
        const float age = a - d->start;
        /* By age 6 the decay is at exp(-3.6), under 3%, so an old drop can be left out without a
           visible jump. */
        if (age < 0.0f || age > 6.0f || d->strength <= 0.0f) continue;
        const float r = sqrtf((x - d->x) * (x - d->x) + (y - d->y) * (y - d->y));
        /* At age 1 the crest is 1.2 from the drop. The Gaussian below falls to 1/e at 0.3 on
           either side of it, so the cosine shows only a few ripples near the front. */
        const float front = r - 1.2f * age; /* a ring running outwards */
        h += 0.16f * d->strength * vellum_expf(-front * front / 0.09f) * vellum_cosf(front * 13.0f) *
             vellum_expf(-age * 0.6f) / (1.0f + 1.5f * r);
    }
    return h;
}

static void sheet_build(void) {
    const VellumState* s = &vellum_state;
    /* The tear runs down from the top edge as it opens. */
    const float frontY = SHEET_H - s->tear * (2.0f * SHEET_H + 0.7f);
    for (int r = 0; r <= SHEET_ROWS; ++r) {
        const float y = row_y(r);
        const float ramp = fminf(1.0f, fmaxf(0.0f, (y - frontY) / 0.7f));
        /* The second factor lets even the rows far behind the front open gradually: at tear 0.5
           none passes 0.5. */
        sheet_open[r] = ramp * s->tear;
        const float gap = sheet_open[r] * 0.6f;
        const float tx = tear_x(r);
        for (int c = 0; c <= SHEET_COLS; ++c) {
            const float u = (float)c / SHEET_COLS;
            for (int half = 0; half < 2; ++half) {
                /* u runs from the outer border to the tear on the left, from the tear outwards on the right.
                 */
                const float toTear = half == 0 ? u : 1.0f - u;
                /* With no gap both halves end at tx and close up. The torn edge is the last column
                   on the left and column 0 on the right, which the glow and the fibres count on. */
                const float x0 = half == 0 ? -SHEET_W + u * (tx + SHEET_W) : tx + u * (SHEET_W - tx);
                const float edge = toTear * toTear * toTear * toTear;
                /* The weights add up to 1, so the torn edge moves by the whole gap while the outer
                   border, where toTear is 0, stays put. The fourth power keeps most of the
                   movement near the tear. */
                const float slide = gap * (0.25f * toTear + 0.75f * edge);
                float* p = sheet_pos[half][r][c];
                p[0] = half == 0 ? x0 - slide : x0 + slide;
                p[1] = y;
                /* The height is taken at x0, before the slide, so both torn edges get the same
                   ripple and meet when closed. */
                p[2] = sheet_height(x0, y) + gap * edge * 0.8f; /* the torn edges curl up */
            }
        }
    }
}

/* Takes normals from neighbouring points and lights them with a diffuse and a highlight term;
   sheet_build must have run for this paint. hv lies halfway between light and viewer, so a normal
   along it gives the strongest highlight. */
static void sheet_shade(const VellumPalette* pal) {
    static const float light[3] = {-0.45f, 0.55f, 0.70f}, view[3] = {0.0f, -0.33f, 0.94f};
    float l[3], hv[3];
    const float ll = sqrtf(light[0] * light[0] + light[1] * light[1] + light[2] * light[2]);
    for (int k = 0; k < 3; ++k)
        l[k] = light[k] / ll;
    for (int k = 0; k < 3; ++k)
        hv[k] = l[k] + view[k];
    const float hl = sqrtf(hv[0] * hv[0] + hv[1] * hv[1] + hv[2] * hv[2]);
    for (int k = 0; k < 3; ++k)
        hv[k] /= hl;

    for (int half = 0; half < 2; ++half) {
        for (int r = 0; r <= SHEET_ROWS; ++r) {
            /* At a border the point itself stands in for the neighbour it lacks. The halves are
               handled apart, so no normal reaches across the tear. */
            const int r0 = r > 0 ? r - 1 : r, r1 = r < SHEET_ROWS ? r + 1 : r;
            for (int c = 0; c <= SHEET_COLS; ++c) {
                const int c0 = c > 0 ? c - 1 : c, c1 = c < SHEET_COLS ? c + 1 : c;
                const float* a = sheet_pos[half][r][c1];
                const float* b = sheet_pos[half][r][c0];
                const float* up = sheet_pos[half][r0][c];
                const float* down = sheet_pos[half][r1][c];
                const float du[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
                const float dv[3] = {up[0] - down[0], up[1] - down[1], up[2] - down[2]};
                /* du points right and dv up, so the product faces the viewer: (0, 0, 1) on a flat
                   sheet. Swapping them would turn it away and leave only the base light. */
                float n[3] = {du[1] * dv[2] - du[2] * dv[1], du[2] * dv[0] - du[0] * dv[2],
                              du[0] * dv[1] - du[1] * dv[0]};
                const float nl = sqrtf(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
                /* Coinciding neighbours leave a zero normal, which gets no light, instead of a
                   division by zero. */
                if (nl > 0.0f) n[0] /= nl, n[1] /= nl, n[2] /= nl;
                const float diffuse = fmaxf(0.0f, n[0] * l[0] + n[1] * l[1] + n[2] * l[2]);
                const float specular =
                    vellum_powf(fmaxf(0.0f, n[0] * hv[0] + n[1] * hv[1] + n[2] * hv[2]), 24.0f);

                const float* p = sheet_pos[half][r][c];
                const float x = p[0], y = p[1];
                const float grain = 0.96f + 0.04f * vellum_sinf(x * 17.0f + 3.0f * vellum_sinf(y * 4.3f)) *
                                                vellum_sinf(y * 23.0f + x * 2.0f);
                const float vignette =
                    1.0f - 0.22f * (x * x / (SHEET_W * SHEET_W) + y * y / (SHEET_H * SHEET_H));
                const float u = (float)c / SHEET_COLS;
                const float toTear = half == 0 ? u : 1.0f - u;
                /* Reaches 0.45 at the torn edge once the row is open by 0.25. A closed row gets
                   none, so the seam does not show early. */
                const float raw =
                    0.45f * toTear * toTear * fminf(1.0f, sheet_open[r] * 4.0f); /* fresh fibre */
                const float k = (0.30f + 0.80f * diffuse) * grain * vignette;
                float* out = sheet_col[half][r][c];
                out[0] = fminf(1.0f, (pal->paper.r * k) * (1.0f - raw) + raw + 0.3f * specular);
                out[1] = fminf(1.0f, (pal->paper.g * k) * (1.0f - raw) + raw + 0.3f * specular);
                out[2] = fminf(1.0f, (pal->paper.b * k) * (1.0f - raw) + 0.95f * raw + 0.3f * specular);
            }
        }
    }
}

static void sheet_backdrop(const VellumPalette* p) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, 1.0, 0.0, 1.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_BLEND); /* opaque, as the sheet */
    glBegin(GL_QUADS);
    glColor4f(p->backBottom.r, p->backBottom.g, p->backBottom.b, 1.0f);
    glVertex2f(0.0f, 0.0f);
    glVertex2f(1.0f, 0.0f);
    glColor4f(p->backTop.r, p->backTop.g, p->backTop.b, 1.0f);
    glVertex2f(1.0f, 1.0f);
    glVertex2f(0.0f, 1.0f);
    glEnd();
    glEnable(GL_BLEND);
}

/* Light through the gap: brightest midway between the torn edges. */
static void sheet_gap_glow(const VellumPalette* p) {
    /* Adds light to whatever lies behind. The usual blending is put back at the end, since the
       fibres fade out by it. */
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    for (int side = 0; side < 2; ++side) {
        glBegin(GL_QUAD_STRIP);
        for (int r = 0; r <= SHEET_ROWS; ++r) {
            const float* edge = side == 0 ? sheet_pos[0][r][SHEET_COLS] : sheet_pos[1][r][0];
            const float* other = side == 0 ? sheet_pos[1][r][0] : sheet_pos[0][r][SHEET_COLS];
            const float intensity = 0.9f * fminf(1.0f, sheet_open[r] * 3.0f);
            glColor4f(p->glow.r, p->glow.g, p->glow.b, 0.0f);
            glVertex3f(edge[0], edge[1], edge[2] - 0.05f);
            glColor4f(fminf(1.0f, p->glow.r + 0.25f), fminf(1.0f, p->glow.g + 0.25f),
                      fminf(1.0f, p->glow.b + 0.25f), intensity);
            glVertex3f(0.5f * (edge[0] + other[0]), edge[1], 0.5f * (edge[2] + other[2]) - 0.05f);
        }
        glEnd();
    }
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

/* Row r's strip alternates rows r and r + 1, column by column; the same for every paint. */
static unsigned short sheet_strips[SHEET_ROWS][2 * (SHEET_COLS + 1)];

static void sheet_index_strips(void) {
    /* Built once: this slot holds SHEET_COLS + 1 = 29 afterwards and 0 before. Slot [0][0] would
       not do, as its proper value is 0. */
    if (sheet_strips[0][1] != 0) return;
    for (int r = 0; r < SHEET_ROWS; ++r) {
        for (int c = 0; c <= SHEET_COLS; ++c) {
            sheet_strips[r][2 * c] = (unsigned short)(r * (SHEET_COLS + 1) + c);
            sheet_strips[r][2 * c + 1] = (unsigned short)((r + 1) * (SHEET_COLS + 1) + c);
        }
    }
}

static void sheet_draw(void) {
    /* Far rows first: without a depth test the nearer rows cover the farther ones. The paper is opaque, so
       blending would only read back what it covers. */
    sheet_index_strips();
    glDisable(GL_BLEND);
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    for (int half = 0; half < 2; ++half) {
        /* Both halves have the [row][column] layout the indices assume, so one index table serves
           them both. */
        glVertexPointer(3, GL_FLOAT, 0, sheet_pos[half]);
        glColorPointer(3, GL_FLOAT, 0, sheet_col[half]);
        for (int r = 0; r < SHEET_ROWS; ++r)
            glDrawElements(GL_TRIANGLE_STRIP, 2 * (SHEET_COLS + 1), GL_UNSIGNED_SHORT, sheet_strips[r]);
    }
    glPopClientAttrib();
    glEnable(GL_BLEND);
}

static void sheet_fibres(const VellumPalette* p) {
    glLineWidth(1.0f);
    glBegin(GL_LINES);
    for (int r = 0; r <= SHEET_ROWS; ++r) {
        /* Keeps fibres off rows still closed, where they would lie on the opposite half. */
        if (sheet_open[r] < 0.03f) continue;
        const float reach = fminf(1.0f, sheet_open[r] * 5.0f);
        for (int side = 0; side < 2; ++side) {
            const float* e = side == 0 ? sheet_pos[0][r][SHEET_COLS] : sheet_pos[1][r][0];
            const float dir = side == 0 ? 1.0f : -1.0f;
            for (int f = 0; f < 3; ++f) {
                /* 16 seeds per row and 4 per side leave room for 3 fibres without overlap: row 2,
                   right side, fibre 2 gives 5038. With no time in the seed, a fibre keeps its
                   shape from paint to paint. */
                const uint32_t seed = (uint32_t)(r * 16 + side * 4 + f) + 5000u;
                const float length = (0.02f + 0.07f * vellum_hash(seed)) * reach;
                const float dy = 0.04f * (vellum_hash(seed + 777u) - 0.5f);
                glColor4f(fminf(1.0f, p->paper.r * 1.1f), fminf(1.0f, p->paper.g * 1.1f),
                          fminf(1.0f, p->paper.b * 1.1f), 0.85f);
                glVertex3f(e[0], e[1] + dy, e[2]);
                glColor4f(p->paper.r, p->paper.g, p->paper.b, 0.0f);
                glVertex3f(e[0] + dir * length, e[1] + dy + 0.3f * dy, e[2] + 0.3f * length);
            }
        }
    }
    glEnd();
}

void ripping_paint(int32_t first) {
    const VellumState* s = &vellum_state;
    VellumPalette p;
    vellum_palette(&p);
    vellum_begin(first, &p.backBottom);
    if (first != 0) sheet_backdrop(&p);

    sheet_build();
    sheet_shade(&p);

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(50.0, 4.0 / 3.0, 0.5, 50.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    /* The eye sits below the sheet's middle and looks up, which makes row 0 the farthest and suits
       the row order of sheet_draw. */
    gluLookAt(0.25 * vellum_sin(s->anim * 0.2), -1.3, 3.7, 0.0, 0.15, 0.0, 0.0, 1.0, 0.0);

    sheet_gap_glow(&p);
    sheet_draw();
    glEnable(GL_LINE_SMOOTH);
    sheet_fibres(&p);

    vellum_end();
}
