// Libraries in a page: the plug-ins are linked into it, each under its library name in a table
// (kLinkedLibraries), so the hosts bind by name as they do anywhere. The names are found as files in the
// program's folder, "/linked/", which holds an empty entry for each.
#include "platform/Backend.h"
#include "platform/DynamicLibrary.h"
#include "platform/LibraryFile.h"
#include "platform/LibraryGLScale.h"
#include "platform/web/WebPlatform.h"
#include "platform/web/WebPage.h"

#include <cstdio>
#include <cstring>
#include <strings.h>
#include <sys/stat.h>

namespace {

const char* const kLinkedFolder = "/linked/";

const TLinkedLibrary* FindLinked(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    for (int i = 0; i < kLinkedLibraryCount; ++i)
        if (strcasecmp(kLinkedLibraries[i].Name, name.c_str()) == 0) return &kLinkedLibraries[i];
    return nullptr;
}

} // namespace

// The linked libraries have no file name of their own: a library name is the name.
const char* const Backend::kLibrarySuffix = "";

std::string ProgramDirectory() {
    static const bool made = [] {
        mkdir("/linked", 0755);
        for (int i = 0; i < kLinkedLibraryCount; ++i) {
            const std::string entry = std::string(kLinkedFolder) + kLinkedLibraries[i].Name;
            if (std::FILE* file = std::fopen(entry.c_str(), "wb")) std::fclose(file);
        }
        return true;
    }();
    (void)made;
    return kLinkedFolder;
}

std::string CheckLibraryFile(const std::string& path) {
    return FindLinked(path) ? std::string() : "is not linked into the page";
}

void* Backend::OpenLibrary(const std::string& path, std::string& error) {
    const TLinkedLibrary* library = FindLinked(path);
    if (!library) error = path + " is not linked into the page";
    return const_cast<TLinkedLibrary*>(library);
}

void* Backend::FindLibrarySymbol(void* library, const std::string& symbol, std::string& error) {
    const auto* linked = static_cast<const TLinkedLibrary*>(library);
    for (const TLinkedSymbol* s = linked->Symbols; s->Name; ++s)
        if (symbol == s->Name) return s->Address;
    error = symbol + " is not in " + linked->Name;
    return nullptr;
}

// The page's plug-ins draw through FixedGL, which scales their widths itself.
bool SetLibraryGLPixelScale(float) {
    return false;
}
