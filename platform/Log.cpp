// The tagged stderr log.
#include "platform/Log.h"

#include <cstdarg>
#include <cstdio>

namespace {

std::FILE* LogCopy = nullptr;

} // namespace

void CopyLogTo(std::FILE* file) {
    LogCopy = file;
}

void Log(const char* tag, const char* format, ...) {
    char line[1024];
    int length = std::snprintf(line, sizeof line, "%s: ", tag);
    if (length < 0) return;
    va_list arguments;
    va_start(arguments, format);
    const int message =
        std::vsnprintf(line + length, sizeof line - static_cast<size_t>(length), format, arguments);
    va_end(arguments);
    if (message > 0) length += message;
    // A message longer than the buffer is cut, keeping room for the line end.
    if (length > static_cast<int>(sizeof line) - 2) length = static_cast<int>(sizeof line) - 2;
    line[length++] = '\n';
    // A line that cannot be written (stderr closed, or its reader gone) is dropped.
    std::fwrite(line, 1, static_cast<size_t>(length), stderr);
    if (LogCopy) {
        std::fwrite(line, 1, static_cast<size_t>(length), LogCopy);
        std::fflush(LogCopy); // a crash loses no line
    }
}
