// The program's log: one line on stderr per message, with the subsystem's tag in front
// ("audio: no output device, playing silently").
#pragma once

// printf-style. The line is written whole, so lines from the audio thread and the main thread do not mix.
void Log(const char* tag, const char* format, ...) __attribute__((format(printf, 2, 3)));
