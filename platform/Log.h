// The program's log: one line on stderr per message, with the subsystem's tag in front
// ("audio: no output device, playing silently").
#pragma once

// printf-style. The line is written whole, so lines from the audio thread and the main thread do not mix.
void Log(const char* tag, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Called first thing in main. A standard stream the program was started without ("2>&-") is opened on the
// null device: otherwise the next file or connection opened takes its number, and the log goes into it.
void OpenMissingStandardStreams();
