// The performance counter, the environment and the allocator's settings.
#include "platform/win32/Win32Platform.h"

#include "platform/Allocator.h"
#include "platform/Environment.h"
#include "platform/Timer.h"

#include <cstdlib>

int64_t ReadPerformanceCounter() {
    LARGE_INTEGER count;
    QueryPerformanceCounter(&count);
    return count.QuadPart;
}

int64_t ReadPerformanceFrequency() {
    static const int64_t frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f.QuadPart;
    }();
    return frequency;
}

void SetEnvironmentValue(const std::string& name, const std::string& value, bool overwrite) {
    if (!overwrite && std::getenv(name.c_str())) return;
    // _putenv_s keeps the C library's copy (getenv) and the process's (children) in step.
    _putenv_s(name.c_str(), value.c_str());
}

void ClearEnvironmentValue(const std::string& name) {
    _putenv_s(name.c_str(), "");
}

void KeepLargeBlocksInHeap() {} // the C runtime's heap has no mapping threshold to set
