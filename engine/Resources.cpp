// The lookup over the compiled-in resource table.
#include "engine/Resources.h"

#include <cctype>

namespace {

// Finds a compiled-in resource by type and name with a linear search that ignores case; the first
// match wins, and when there is none the outputs are left untouched.
bool SameIgnoringCase(const char* a, const std::string& b) {
    size_t i = 0;
    for (; a[i] != '\0'; ++i) {
        if (i >= b.size()) return false;
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    }
    // Refuses a longer b: "TGA" against "TGAX" stops at i = 3 while the size is 4.
    return i == b.size();
}

} // namespace

bool FindProgramResource(const std::string& type, const std::string& name, const uint8_t*& data,
                         size_t& size) {
    for (size_t i = 0; i < ProgramResourceCount; ++i) {
        const TProgramResource& res = ProgramResources[i];
        if (SameIgnoringCase(res.Type, type) && SameIgnoringCase(res.Name, name)) {
            data = res.Data;
            size = res.Size;
            return true;
        }
    }
    return false;
}
