/* "vellum" is an outside library, not part of the demo: the Quill parts load it at run time by name (as
   vellum.so), and we build our own copy of it here so the demo can be run and tested whole.
   Two effects ("quill" feathers and a rippling sheet that tears) share one static state; the entry points
   are the plug-in ABI's, with "dllpaintripping" as the second paint. */
#ifndef VELLUM_VELLUM_H
#define VELLUM_VELLUM_H

#include "plugins/PluginAbi.h"

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define VELLUM_DROPS 8
#define VELLUM_SPARKS 128
#define VELLUM_QUILLS_MAX 12
#define VELLUM_SHEET_ROWS 48

typedef struct VellumColour {
    float r, g, b;
} VellumColour;

/* One look shared by both effects. */
typedef struct VellumPalette {
    VellumColour backTop, backBottom; /* backdrop gradient */
    VellumColour quillBase, quillTip;
    VellumColour paper;
    VellumColour glow;
} VellumPalette;

typedef struct VellumDrop {
    float x, y, start, strength;
} VellumDrop;

typedef struct VellumState {
    int32_t initialised;
    double lastTime; /* centiseconds of the last paint; both paints of one frame advance once */
    float anim;      /* effect seconds, scaled by speed */
    float speed;
    int32_t palette, previousPalette;
    float paletteMix; /* 0 -> previous palette, 1 -> current */
    float burstStart, burstStrength;
    float tear, tearTarget; /* 0 whole, 1 torn wide open */
    int32_t quillCount;
    VellumDrop drops[VELLUM_DROPS];
    int32_t nextDrop;
    uint32_t signalCount;
    float sparkAngle[VELLUM_SPARKS], sparkSpeed[VELLUM_SPARKS];
    float tearJitter[VELLUM_SHEET_ROWS + 1];
} VellumState;

extern VellumState vellum_state;

/* Deterministic noise in [0, 1). */
float vellum_hash(uint32_t n);
/* The current palette, blended across a change. */
void vellum_palette(VellumPalette* out);
/* Push state and matrices, turn off what would disturb flat additive drawing, clear on the first flag. */
void vellum_begin(int32_t first, const VellumColour* clearColour);
void vellum_end(void);

void quill_paint(int32_t first);
void ripping_paint(int32_t first);

#ifdef __cplusplus
}
#endif

#endif
