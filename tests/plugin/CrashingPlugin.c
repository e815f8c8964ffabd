/* A plug-in library for the host's crash reports: it crashes or hangs where VELLUM_CRASH_AT says
   ("constructor", "init-null", "init-abort", "init-hang", "paint-null"), and otherwise does nothing. */
#include "plugins/PluginAbi.h"

#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static int crash_at(const char* where) {
    const char* at = getenv("VELLUM_CRASH_AT");
    return at && strcmp(at, where) == 0;
}

static void write_null(void) {
    *(volatile int*)0 = 1;
}

__attribute__((constructor)) static void on_load(void) {
    if (crash_at("constructor")) write_null();
}

void dllinit(void) {
    if (crash_at("init-null")) write_null();
    if (crash_at("init-abort")) abort();
    while (crash_at("init-hang"))
        pause(); /* a signal's handler returns here, and the wait goes on */
}

void dllsignal(float value) {
    (void)value;
}

void dllpaintframe(int32_t first, float frameDelta, double time) {
    (void)first, (void)frameDelta, (void)time;
    if (crash_at("paint-null")) write_null();
}
