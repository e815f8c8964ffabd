/* fxplug's entry points and its library-wide animation state (six sphere-mapped tubes). */
#ifndef FXPLUG_FXPLUG_H
#define FXPLUG_FXPLUG_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define FXPLUG_EXPORT __attribute__((visibility("default")))
#else
#define FXPLUG_EXPORT
#endif

extern uint32_t tube_texture;
extern float time_ms;
extern float bulge_start;
extern float shift_start;
extern int32_t shift_in;
extern int32_t shift_out;
extern float shift;

/* Back to the values the library loads with (the library itself never resets). */
void fxplug_reset_state(void);

FXPLUG_EXPORT void dllinit(void);
FXPLUG_EXPORT void dllsignal(float value);
FXPLUG_EXPORT void dllpaintframe(int32_t first, float frameDelta, double time);

#ifdef __cplusplus
}
#endif

#endif
