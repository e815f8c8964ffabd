/* A plug-in that crashes in dllinit, which the host calls after the display mode is switched: the run must
   give the mode back and say that it crashed. Its other entry points do nothing. */
#include "plugins/PluginAbi.h"

void dllinit(void) {
    volatile int* nowhere = 0;
    *nowhere = 1;
}

void dllsignal(float value) {
    (void)value;
}

void dllpaintframe(int32_t first, float frameDelta, double time) {
    (void)first;
    (void)frameDelta;
    (void)time;
}
