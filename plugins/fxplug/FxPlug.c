/* fxplug: six reflective tubes spinning about the centre, bent along moving spirals, sliding along their
   axes and carrying bulges on signal. Plain functions over one state record; the host calls the three
   exports with its rendering context current. */
#include "plugins/fxplug/FxPlug.h"
#include "maths/Maths.h"
#include "plugins/PluginDraw.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <math.h>

#define TUBE_PI 3.14159265358979323846

/* The values the library loads with. */
#define FXPLUG_INITIAL_STATE                                                                                 \
    {                                                                                                        \
        .tube_texture = 0, .time_ms = 0.0f, .bulge_start = -10000.0f, .shift_start = -10000.0f,              \
        .shift_in = 0, .shift_out = 0, .shift = 5.0f                                                         \
    }

fxplug_state fxplug = FXPLUG_INITIAL_STATE;

/* 4 x 4 RGBA, first row first; sphere-mapped onto the tubes. */
static const GLubyte tube_texels[4][4][4] = {
    {{0, 0, 255, 255}, {0, 0, 255, 255}, {0, 0, 0, 255}, {255, 0, 0, 255}},
    {{0, 0, 0, 255}, {255, 255, 0, 255}, {0, 255, 255, 255}, {0, 255, 0, 255}},
    {{0, 0, 0, 255}, {255, 255, 0, 255}, {0, 255, 255, 255}, {0, 0, 255, 255}},
    {{0, 0, 255, 255}, {0, 0, 255, 255}, {0, 0, 0, 255}, {0, 0, 0, 255}},
};

void fxplug_reset_state(void) {
    const fxplug_state initial = FXPLUG_INITIAL_STATE;
    fxplug = initial;
}

static void use_sphere_map(void) {
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
}

/* The texture state set here stays in the host's context on purpose: nothing is saved. */
void dllinit(void) {
    /* A host made again (the demo's edit mode, going back in time) starts from the state the library
       loads with. */
    if (fxplug.tube_texture != 0) {
        const GLuint previous = fxplug.tube_texture;
        glDeleteTextures(1, &previous);
    }
    fxplug_reset_state();
    GLuint name = 0;
    glGenTextures(1, &name);
    fxplug.tube_texture = name;
    glBindTexture(GL_TEXTURE_2D, fxplug.tube_texture);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
    use_sphere_map();
    gluBuild2DMipmaps(GL_TEXTURE_2D, 4, 4, 4, GL_RGBA, GL_UNSIGNED_BYTE, tube_texels);
    glEnable(GL_TEXTURE_2D);
}

/* Stamped with the last paint's time: a frame's signals arrive before its paint. */
void dllsignal(float value) {
    fxplug_state* s = &fxplug;
    if (value < 100.0f) {
        s->bulge_start = s->time_ms;
    } else if (value < 200.0f) {
        s->shift_start = s->time_ms;
        s->shift_in = 1;
        s->shift_out = 0;
    } else if (value < 300.0f) {
        s->shift_start = s->time_ms;
        s->shift_in = 0;
        s->shift_out = 1;
    }
}

/* ---- this effect's shape ---- */

void tube_path(float t, vec3* out) {
    fxplug_state* s = &fxplug;
    if (s->shift_in) s->shift = 5.0f - (s->time_ms - s->shift_start) / 100.0f;
    if (s->shift_out) s->shift = (s->time_ms - s->shift_start) / 100.0f;
    if (s->shift < 0.0f) s->shift = 0.0f;
    if (s->shift > 10.0f) s->shift = 10.0f;
    out->x = (float)(2.0 * t * vellum_sin(s->time_ms / 500.0 - 3.0 * t));
    out->y = (float)(2.0 * t * vellum_sin(s->time_ms / 700.0 - 4.5 * t));
    out->z = 7.0f * (t + s->shift);
}

void tube_section(float t, float s, float out[2]) {
    const double radius = 0.5 * vellum_sin(TUBE_PI * t) + 0.01;
    const double phase = (fxplug.time_ms - 1000.0 * t - fxplug.bulge_start) / 200.0;
    double factor = 1.0;
    /* The bulge passes each point of the tube as one half wave. */
    if (phase >= 0.0 && phase < TUBE_PI) factor = 1.0 + 2.0 * vellum_sin(phase);
    const double r = radius * factor;
    out[0] = (float)(r * vellum_cos(2.0 * TUBE_PI * s));
    out[1] = (float)(r * vellum_sin(2.0 * TUBE_PI * s));
}

/* ---- the paint ---- */

/* Played through unseen, the geometry is left out; the matrices around it are still set, they stay in force
   for the parts after this one. Of the state, the geometry only moves the slide on (in tube_path). */
static void draw_tube(int discarded) {
    static const vec3 up = {0.0f, 1.0f, 0.0f};
    if (discarded) {
        vec3 unused;
        tube_path(0.0f, &unused);
        return;
    }
    sweep_tube(20, 20, tube_path, tube_section, &up);
}

/* Leaves its projection and model-view in place: the next part sets its own. */
void dllpaintframe(int32_t first, float frameDelta, double time) {
    (void)frameDelta;
    fxplug.time_ms = (float)(time * 10.0);
    if (first != 0) glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glPushAttrib(0x000FFFFF); /* every attribute group of OpenGL 1.1 */

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(40.0, 4.0 / 3.0, 1.0, 100.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(0.0, -10.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0);

    glEnable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glBindTexture(GL_TEXTURE_2D, fxplug.tube_texture);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
    use_sphere_map();

    glRotatef((float)(fxplug.time_ms * 0.03), 0.0f, 0.0f, 1.0f);
    glRotatef((float)(fxplug.time_ms * 0.05), 1.0f, 0.0f, 0.0f);
    glRotatef((float)(fxplug.time_ms * 0.02), 0.0f, 1.0f, 0.0f);

    const int discarded = plugin_drawing_discarded();

    /* Six copies of one shape along the spun frame's axes: +z, +x, -z, -x, then -y, +y. */
    glPushMatrix();
    draw_tube(discarded);
    for (int k = 0; k < 3; ++k) {
        glRotatef(90.0f, 0.0f, 1.0f, 0.0f);
        draw_tube(discarded);
    }
    glPopMatrix();
    glRotatef(90.0f, 1.0f, 0.0f, 0.0f);
    draw_tube(discarded);
    glRotatef(180.0f, 1.0f, 0.0f, 0.0f);
    draw_tube(discarded);

    glPopAttrib();
}
