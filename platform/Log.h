// The program's log: one line on stderr per message, with the subsystem's tag in front
// ("audio: no output device, playing silently").
#pragma once

#include <cstdio>

// The printf whose formats Log's are checked against: the C library's, unless the backend's CMakeLists.txt
// names another (mingw's own, which a Windows build selects with __USE_MINGW_ANSI_STDIO=1, for %zu and %lld).
#if !defined(VELLUM_PRINTF_FORMAT)
#define VELLUM_PRINTF_FORMAT printf
#endif

// printf-style. The line is written whole, so lines from the audio thread and the main thread do not mix.
void Log(const char* tag, const char* format, ...) __attribute__((format(VELLUM_PRINTF_FORMAT, 2, 3)));

// Called first thing in main. A standard stream the program was started without ("2>&-") is opened on the
// null device: otherwise the next file or connection opened takes its number, and the log goes into it.
void OpenMissingStandardStreams();
// Whether stderr is a terminal: a line rewritten in place (\r) suits a terminal only; a log file or a pipe
// gets whole lines.
bool StandardErrorIsTerminal();
