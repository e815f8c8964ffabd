// Libraries loaded by name, by rules every backend shares: a plain name becomes "<name>" + the system's
// suffix, found without regard to letter case, beside the program first and then in the working directory,
// and checked before the loader maps it.
#include "platform/DynamicLibrary.h"

#include "platform/Backend.h"
#include "platform/LibraryFile.h"
#include "platform/Stream.h"

#include <atomic>
#include <filesystem>
#include <system_error>

namespace {

struct TLibraryState {
    std::string LastError;
    std::string PreferredFolder; // looked in first; empty: none
    std::string LoadingName;     // the library being loaded, for TLibraryCall
    // The call into a library's code running now, read by signal handlers: lock-free atomics only.
    std::atomic<const char*> CallLibrary{nullptr}, CallEntry{nullptr};
    std::atomic<unsigned> CallSequence{0}; // counts the calls begun: a call that never ends keeps it still
};
TLibraryState Libraries;

bool SameIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// The entry of `folder` (ending in a separator) whose name equals `fileName` ignoring case; empty when there
// is none.
std::string FindIgnoringCase(const std::string& folder, const std::string& fileName) {
    std::error_code error;
    // UTF-8, as the program's folder is given on every system.
    std::filesystem::directory_iterator entries(std::filesystem::u8path(folder.empty() ? "." : folder), error);
    std::string found;
    for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
        const std::string name = entries->path().filename().u8string();
        if (SameIgnoringCase(name, fileName)) {
            found = name;
            if (found == fileName) break; // an exact match wins over a case variant
        }
    }
    return found.empty() ? std::string() : folder + found;
}

} // namespace

std::string LibraryFileName(const std::string& name) {
    return name + Backend::kLibrarySuffix;
}

void* LoadDynamicLibrary(const std::string& name) {
    // A name with a path separator could reach outside the demo's folders; library names are plain.
    if (name.empty() || name.find_first_of("/\\:") != std::string::npos) {
        Libraries.LastError = "not a library name: " + name;
        return nullptr;
    }
    const std::string fileName = LibraryFileName(name);
    std::string path;
    if (!Libraries.PreferredFolder.empty()) path = FindIgnoringCase(Libraries.PreferredFolder, fileName);
    if (path.empty()) path = FindIgnoringCase(ProgramDirectory(), fileName);
    if (path.empty()) path = FindIgnoringCase("./", fileName);
    if (path.empty()) {
        Libraries.LastError = fileName + " not found beside the program or in the working directory";
        return nullptr;
    }
    // A damaged file counts as a missing one: mapping it could end the process without a word.
    const std::string damage = CheckLibraryFile(path);
    if (!damage.empty()) {
        Libraries.LastError = path + " " + damage;
        return nullptr;
    }
    NoteInputFile(path);
    // The library's own constructors run while it is mapped.
    const TLibraryCall call(Libraries.LoadingName.assign(name).c_str(), "its load-time constructors");
    return Backend::OpenLibrary(path, Libraries.LastError);
}

void* LoadSystemLibrary(const std::string& fileName) {
    return Backend::OpenLibrary(fileName, Libraries.LastError);
}

void* GetLibrarySymbol(void* library, const std::string& symbol) {
    if (!library) return nullptr;
    return Backend::FindLibrarySymbol(library, symbol, Libraries.LastError);
}

std::string DynamicLibraryLastError() {
    return Libraries.LastError;
}

void SetPreferredLibraryFolder(const std::string& folder) {
    Libraries.PreferredFolder = folder;
}

TLibraryCall::TLibraryCall(const char* library, const char* entry)
    : OuterLibrary(Libraries.CallLibrary.load()), OuterEntry(Libraries.CallEntry.load()) {
    Libraries.CallSequence.fetch_add(1);
    Libraries.CallEntry.store(nullptr); // never a library with another's entry point
    Libraries.CallLibrary.store(library);
    Libraries.CallEntry.store(entry);
}

TLibraryCall::~TLibraryCall() {
    Libraries.CallLibrary.store(nullptr);
    Libraries.CallEntry.store(OuterEntry);
    Libraries.CallLibrary.store(OuterLibrary);
}

bool RunningLibraryCall(const char*& library, const char*& entry, unsigned& sequence) {
    sequence = Libraries.CallSequence.load();
    library = Libraries.CallLibrary.load();
    entry = Libraries.CallEntry.load();
    return library != nullptr && entry != nullptr;
}
