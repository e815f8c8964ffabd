// Shared libraries through the dynamic loader. Names map to "<name>.so" found without regard to case,
// beside the program first, then in the working directory.
#include "platform/DynamicLibrary.h"

#include "platform/LibraryFile.h"

#include <dirent.h>
#include <dlfcn.h>
#include <limits.h>
#include <strings.h>
#include <unistd.h>

namespace {
std::string LastError;
std::string PreferredFolder;

// The entry of `folder` whose name equals `fileName` ignoring case; empty when there is none.
std::string FindIgnoringCase(const std::string& folder, const std::string& fileName) {
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return {};
    std::string found;
    while (dirent* entry = readdir(dir)) {
        if (strcasecmp(entry->d_name, fileName.c_str()) == 0) {
            found = entry->d_name;
            if (found == fileName) break; // an exact match wins over a case variant
        }
    }
    closedir(dir);
    return found.empty() ? std::string() : folder + found;
}
} // namespace

std::string ProgramDirectory() {
    char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (n <= 0) return "./";
    std::string full(path, static_cast<size_t>(n));
    return full.substr(0, full.rfind('/') + 1);
}

void* LoadDynamicLibrary(const std::string& name) {
    // A name with a path separator could reach outside the demo's folders; library names are plain.
    if (name.empty() || name.find('/') != std::string::npos) {
        LastError = "not a library name: " + name;
        return nullptr;
    }
    const std::string fileName = name + ".so";
    std::string path = PreferredFolder.empty() ? std::string() : FindIgnoringCase(PreferredFolder, fileName);
    if (path.empty()) path = FindIgnoringCase(ProgramDirectory(), fileName);
    if (path.empty()) path = FindIgnoringCase("./", fileName);
    if (path.empty()) {
        LastError = fileName + " not found beside the program or in the working directory";
        return nullptr;
    }
    // A damaged file counts as a missing one: mapping it could end the process without a word.
    const std::string damage = CheckLibraryFile(path);
    if (!damage.empty()) {
        LastError = path + " " + damage;
        return nullptr;
    }
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) LastError = dlerror();
    return handle;
}

void* LoadSystemLibrary(const std::string& fileName) {
    void* handle = dlopen(fileName.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) LastError = dlerror();
    return handle;
}

void* GetLibrarySymbol(void* library, const std::string& symbol) {
    if (!library) return nullptr;
    dlerror();
    void* address = dlsym(library, symbol.c_str());
    if (!address) {
        const char* error = dlerror();
        LastError = error ? error : symbol + " is null";
    }
    return address;
}

void SetPreferredLibraryFolder(const std::string& folder) {
    PreferredFolder = folder;
}

std::string DynamicLibraryLastError() {
    return LastError;
}
