/* fxplug: six sphere-mapped tubes. Its state record, and the path and section functions that shape the
   tubes from that state; the entry points are declared once, in the plug-in ABI header. */
#ifndef FXPLUG_FXPLUG_H
#define FXPLUG_FXPLUG_H

#include "plugins/PluginAbi.h"
#include "plugins/fxplug/Tube.h"

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The library-wide animation state: one copy per loaded library, lives until the process ends. */
typedef struct fxplug_state {
    uint32_t tube_texture; /* made by dllinit */
    float time_ms;         /* the last paint's time, in ms */
    float bulge_start;     /* time_ms of the last signal below 100 */
    float shift_start;     /* time_ms of the last signal in [100, 300) */
    int32_t shift_in;      /* the tubes slide in (at most one of in and out is set) */
    int32_t shift_out;     /* the tubes slide out */
    float shift;           /* offset along each tube's axis, clamped to 0..10 by tube_path */
} fxplug_state;

extern fxplug_state fxplug;

/* Back to the values the library loads with (the library itself never resets). */
void fxplug_reset_state(void);

/* This effect's tube: a spiral that turns with time and slides by shift; rings that swell as a bulge
   passes. Both read fxplug; tube_path also moves and clamps shift. */
void tube_path(float t, vec3* out);
void tube_section(float t, float s, float out[2]);

#ifdef __cplusplus
}
#endif

#endif
