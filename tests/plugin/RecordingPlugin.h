/* A plug-in library for host tests: it records every call it receives, with the GL state at the time. */
#ifndef VELLUM_RECORDING_PLUGIN_H
#define VELLUM_RECORDING_PLUGIN_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum { RECORDED_INIT = 1, RECORDED_SIGNAL, RECORDED_PAINT, RECORDED_RIPPING };

typedef struct RecordedCall {
    int32_t kind;
    int32_t first;
    float value; /* the signal value or the frame delta */
    double time;
    int32_t depthTest, texture2D; /* enabled when the call arrived */
} RecordedCall;

#define RECORDED_CALLS_MAX 64

typedef struct RecordedLog {
    int32_t count;
    RecordedCall calls[RECORDED_CALLS_MAX];
} RecordedLog;

typedef RecordedLog* (*RecordedLogEntry)(void);

#ifdef __cplusplus
}
#endif

#endif
