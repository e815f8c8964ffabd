/* vellum (the outside library the Quill parts load as vellum.so, built here): its entry points and the
   state both of its effects share.

   Signals (one float each):
     value < 100        a burst of strength value / 50 (0 or less: 1): the quills flare and throw sparks,
                        a ripple drops onto the sheet
     100 <= value < 200 colour scheme (value - 100) mod 4: ink and gold, ice, ember, jade
     200 <= value < 300 the sheet tears open to (value - 200) percent; 200 mends it
     300 <= value < 400 animation speed (value - 300) / 50: 300 freezes, 350 is normal, 399 about double
     400 <= value < 500 number of quills, value - 400 (1 to 12)
     value >= 500       nothing */
#include "plugins/vellum/Vellum.h"
#include "plugins/PluginDraw.h"

#include <GL/gl.h>
#include <math.h>

VellumState vellum_state;

static const VellumPalette vellum_palettes[4] = {
    /* ink and gold */
    {{0.02f, 0.01f, 0.05f},
     {0.12f, 0.05f, 0.10f},
     {1.00f, 0.78f, 0.35f},
     {1.00f, 0.32f, 0.10f},
     {0.93f, 0.86f, 0.70f},
     {1.00f, 0.62f, 0.22f}},
    /* ice */
    {{0.00f, 0.02f, 0.07f},
     {0.02f, 0.10f, 0.20f},
     {0.45f, 0.85f, 1.00f},
     {0.70f, 0.40f, 1.00f},
     {0.84f, 0.90f, 0.96f},
     {0.40f, 0.80f, 1.00f}},
    /* ember */
    {{0.06f, 0.00f, 0.00f},
     {0.22f, 0.05f, 0.00f},
     {1.00f, 0.35f, 0.18f},
     {1.00f, 0.90f, 0.40f},
     {0.95f, 0.80f, 0.68f},
     {1.00f, 0.35f, 0.10f}},
    /* jade */
    {{0.00f, 0.05f, 0.04f},
     {0.00f, 0.16f, 0.12f},
     {0.30f, 1.00f, 0.62f},
     {0.90f, 1.00f, 0.50f},
     {0.85f, 0.93f, 0.80f},
     {0.50f, 1.00f, 0.62f}},
};

float vellum_hash(uint32_t n) {
    n ^= n >> 16;
    n *= 0x7feb352dU;
    n ^= n >> 15;
    n *= 0x846ca68bU;
    n ^= n >> 16;
    return (float)(n >> 8) / 16777216.0f;
}

static void vellum_setup(void) {
    VellumState* s = &vellum_state;
    s->initialised = 1;
    s->lastTime = -1.0;
    s->anim = 0.0f;
    s->speed = 1.0f;
    s->palette = s->previousPalette = 0;
    s->paletteMix = 1.0f;
    s->burstStart = -100.0f;
    s->burstStrength = 0.0f;
    s->tear = s->tearTarget = 0.0f;
    s->quillCount = 7;
    for (int i = 0; i < VELLUM_DROPS; ++i)
        s->drops[i].start = -100.0f, s->drops[i].strength = 0.0f;
    s->nextDrop = 0;
    s->signalCount = 0;
    for (int i = 0; i < VELLUM_SPARKS; ++i) {
        s->sparkAngle[i] = 6.2831853f * vellum_hash(2u * i + 1u);
        s->sparkSpeed[i] = 0.6f + 1.8f * vellum_hash(2u * i + 2u);
    }
    for (int i = 0; i <= VELLUM_SHEET_ROWS; ++i)
        s->tearJitter[i] = 2.0f * vellum_hash(1000u + i) - 1.0f;
}

static void lerp_colour(VellumColour* out, const VellumColour* a, const VellumColour* b, float k) {
    out->r = a->r + (b->r - a->r) * k;
    out->g = a->g + (b->g - a->g) * k;
    out->b = a->b + (b->b - a->b) * k;
}

void vellum_palette(VellumPalette* out) {
    const VellumPalette* from = &vellum_palettes[vellum_state.previousPalette];
    const VellumPalette* to = &vellum_palettes[vellum_state.palette];
    const float k = vellum_state.paletteMix;
    lerp_colour(&out->backTop, &from->backTop, &to->backTop, k);
    lerp_colour(&out->backBottom, &from->backBottom, &to->backBottom, k);
    lerp_colour(&out->quillBase, &from->quillBase, &to->quillBase, k);
    lerp_colour(&out->quillTip, &from->quillTip, &to->quillTip, k);
    lerp_colour(&out->paper, &from->paper, &to->paper, k);
    lerp_colour(&out->glow, &from->glow, &to->glow, k);
}

/* Moves the shared animation on to the paint's time; a second paint in the same frame adds nothing,
   and a jump back in time (the music was moved) does not run the animation backwards. */
static void vellum_advance(double time) {
    VellumState* s = &vellum_state;
    if (!s->initialised) vellum_setup();
    float dt = s->lastTime < 0.0 ? 0.0f : (float)((time - s->lastTime) / 100.0);
    if (dt < 0.0f) dt = 0.0f;
    if (dt > 0.1f) dt = 0.1f;
    s->lastTime = time;
    s->anim += dt * s->speed;
    s->paletteMix = fminf(1.0f, s->paletteMix + dt * 1.5f);
    /* The tear follows its target with a little inertia, faster when ripping than when mending. */
    const float rate = s->tearTarget > s->tear ? 1.6f : 0.8f;
    s->tear += (s->tearTarget - s->tear) * fminf(1.0f, dt * rate * 3.0f);
}

void vellum_begin(int32_t first, const VellumColour* clearColour) {
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    if (first != 0) {
        glDepthMask(GL_TRUE);
        glClearDepth(1.0);
        glClearColor(clearColour->r, clearColour->g, clearColour->b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glDisable(GL_LIGHTING);
    glDisable(GL_FOG);
    glDisable(GL_CULL_FACE);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glShadeModel(GL_SMOOTH);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void vellum_end(void) {
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
}

/* ---- entry points ---- */

void dllinit(void) {
    vellum_setup();
}

/* Stamped with the last paint's time: a frame's signals arrive before its paint. */
void dllsignal(float value) {
    VellumState* s = &vellum_state;
    if (!s->initialised) vellum_setup();
    ++s->signalCount;
    if (value < 100.0f) {
        const float strength = value > 0.0f ? value / 50.0f : 1.0f;
        s->burstStart = s->anim;
        s->burstStrength = strength;
        VellumDrop* drop = &s->drops[s->nextDrop];
        s->nextDrop = (s->nextDrop + 1) % VELLUM_DROPS;
        drop->x = 3.2f * vellum_hash(7u * s->signalCount + 3u) - 1.6f;
        drop->y = 2.4f * vellum_hash(7u * s->signalCount + 5u) - 1.2f;
        drop->start = s->anim;
        drop->strength = strength;
    } else if (value < 200.0f) {
        const int32_t scheme = (int32_t)(value - 100.0f) % 4;
        if (scheme != s->palette) {
            s->previousPalette = s->palette;
            s->palette = scheme;
            s->paletteMix = 0.0f;
        }
    } else if (value < 300.0f) {
        s->tearTarget = (value - 200.0f) / 99.0f;
    } else if (value < 400.0f) {
        s->speed = (value - 300.0f) / 50.0f;
    } else if (value < 500.0f) {
        int32_t count = (int32_t)(value - 400.0f);
        s->quillCount = count < 1 ? 1 : count > VELLUM_QUILLS_MAX ? VELLUM_QUILLS_MAX : count;
    }
}

/* A paint puts back every GL state it touches and changes nothing of the library's own: played through
   unseen, only the animation needs moving on. */
void dllpaintframe(int32_t first, float frameDelta, double time) {
    (void)frameDelta;
    vellum_advance(time);
    if (plugin_drawing_discarded()) return;
    quill_paint(first);
}

void dllpaintripping(int32_t first, float frameDelta, double time) {
    (void)frameDelta;
    vellum_advance(time);
    if (plugin_drawing_discarded()) return;
    ripping_paint(first);
}
