// Shared objects through the dynamic loader, and the running program's folder from /proc.
#include "platform/DynamicLibrary.h"

#include "platform/Backend.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

// Wraps dlopen and dlsym so that a failure comes back as null with the reason in error, which
// success leaves untouched.
const char* const Backend::kLibrarySuffix = ".so";

std::string ProgramDirectory() {
    char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (n <= 0) return "./";
    std::string full(path, static_cast<size_t>(n));
    // Keeps the final slash, so a file name can be appended directly: /opt/demo/run gives
    // /opt/demo/.
    return full.substr(0, full.rfind('/') + 1);
}

void* Backend::OpenLibrary(const std::string& path, std::string& error) {
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) error = dlerror();
    return handle;
}

void* Backend::FindLibrarySymbol(void* library, const std::string& symbol, std::string& error) {
    // Clears any older error, so that the text read after dlsym belongs to this lookup.
    dlerror();
    void* address = dlsym(library, symbol.c_str());
    if (!address) {
        const char* why = dlerror();
        error = why ? why : symbol + " is null";
    }
    return address;
}
