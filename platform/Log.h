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

// Every line from now on also goes to `file` (a program's log file; nullptr: no more).
void CopyLogTo(std::FILE* file);

// A program a viewer starts by a double click (vellum_2), first thing in main. On Windows it runs without a
// console of its own: the log goes to a file beside the program, `<name>.log` (%LOCALAPPDATA%\vellum when
// that folder cannot be written; no file for a nullptr name), and besides to the standard error its starter
// gave it (a file, a pipe), else to the console it was started from, else, with `console`, to a new one.
// Elsewhere stderr is the log.
void OpenProgramLog(const char* name, bool console);

// Called first thing in main. A standard stream the program was started without ("2>&-") is opened on the
// null device: otherwise the next file or connection opened takes its number, and the log goes into it.
void OpenMissingStandardStreams();
// Whether stderr is a terminal: a line rewritten in place (\r) suits a terminal only; a log file or a pipe
// gets whole lines.
bool StandardErrorIsTerminal();
