/* A plug-in library for host tests: records the entry-point calls it receives (built twice, once
   without "dllinit" and "dllpaintripping" to stand for a library that lacks entry points). */
#include "tests/plugin/RecordingPlugin.h"

#include "plugins/PluginAbi.h"

#include <GL/gl.h>

static RecordedLog recorded_log;

static void record(int32_t kind, int32_t first, float value, double time) {
    if (recorded_log.count >= RECORDED_CALLS_MAX) return;
    RecordedCall* call = &recorded_log.calls[recorded_log.count++];
    call->kind = kind;
    call->first = first;
    call->value = value;
    call->time = time;
    call->depthTest = glIsEnabled(GL_DEPTH_TEST);
    call->texture2D = glIsEnabled(GL_TEXTURE_2D);
}

PLUGIN_EXPORT RecordedLog* recorded_calls(void) {
    return &recorded_log;
}

#ifndef RECORDING_HALF
void dllinit(void) {
    record(RECORDED_INIT, 0, 0.0f, 0.0);
}
#endif

void dllsignal(float value) {
    record(RECORDED_SIGNAL, 0, value, 0.0);
}

void dllpaintframe(int32_t first, float frameDelta, double time) {
    record(RECORDED_PAINT, first, frameDelta, time);
}

#ifndef RECORDING_HALF
void dllpaintripping(int32_t first, float frameDelta, double time) {
    record(RECORDED_RIPPING, first, frameDelta, time);
}
#endif
