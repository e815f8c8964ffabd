// The counting allocator. glibc's own allocator stays underneath (__libc_malloc and friends); the
// replacement only looks at the stack when this thread is counting.
#include "tests/alloc/AllocationCounter.h"

#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <dlfcn.h>
#include <execinfo.h>
#include <malloc.h>
#include <unistd.h>

extern "C" {
// Replaces the C allocation functions with wrappers that call Classify and then pass the request
// on to glibc. While the calling thread is counting, Classify walks the stack to the first driver
// module or module of ours, and Note adds to that tally. The flags and the tally pointer belong to
// each thread, but the tally itself is one shared object, so two threads must not count at once.
// Start and stop must be called on the same thread.
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* pointer, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
}

namespace {

enum class TSource { Ours, Driver, Other };

thread_local bool Counting = false;
thread_local bool Inside = false; // the classification itself must not be counted
thread_local TAllocationCount* Count = nullptr;
TAllocationCount Current;

bool IsOurs(const char* module) {
    static char self[4096];
    static bool known = false;
    if (!known) {
        const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
        self[n > 0 ? n : 0] = '\0';
        known = true;
    }
    const char* base = std::strrchr(module, '/');
    base = base ? base + 1 : module;
    // The program is matched by its full path, the plug-ins by file name alone, so their directory
    // does not matter.
    return std::strcmp(module, self) == 0 || std::strcmp(base, "fxplug.so") == 0 ||
           std::strcmp(base, "vellum.so") == 0;
}

bool IsDriver(const char* module) {
    static const char* const kDriverModules[] = {"libGL", "libEGL", "libGLX", "libglapi", "libgallium",
                                                 "_dri.so", "libLLVM", "libGLU", "libX11", "libxcb"};
    for (const char* name : kDriverModules) {
        // A substring match, so version suffixes and prefixes do not matter: "libGL.so.1" matches
        // "libGL".
        if (std::strstr(module, name)) return true;
    }
    return false;
}

void Note(TSource source, void* caller) {
    if (source == TSource::Driver) {
        ++Count->Driver;
    } else if (source == TSource::Other) {
        ++Count->Other;
    } else {
        ++Count->Ours;
        // The same 8 that StartCountingAllocations reserves, so the vector does not grow here.
        // Later allocations are still counted, just not described.
        if (Count->OurCallers.size() < 8) {
            Dl_info info{};
            char text[512];
            if (dladdr(caller, &info) && info.dli_sname) {
                std::snprintf(text, sizeof text, "%s+0x%zx", info.dli_sname,
                              static_cast<size_t>(static_cast<char*>(caller) - static_cast<char*>(info.dli_saddr)));
            } else {
                // Without a symbol name the offset is taken from the module's load address.
                std::snprintf(text, sizeof text, "%s+0x%zx", info.dli_fname ? info.dli_fname : "?",
                              static_cast<size_t>(static_cast<char*>(caller) - static_cast<char*>(info.dli_fbase)));
            }
            Count->OurCallers.emplace_back(text);
        }
    }
}

void Classify() {
    // backtrace, dladdr and the strings built in Note may allocate and so come back here; Inside
    // stops that recursion and keeps those allocations out of the tally.
    if (!Counting || Inside) return;
    Inside = true;
    void* frames[32];
    const int depth = backtrace(frames, 32);
    TSource source = TSource::Other;
    void* caller = nullptr;
    // Frame 0 is here and frame 1 the replaced function; the C and C++ libraries in between are skipped.
    for (int i = 2; i < depth && source == TSource::Other; ++i) {
        Dl_info info{};
        if (!dladdr(frames[i], &info) || !info.dli_fname) continue;
        if (IsDriver(info.dli_fname)) {
            source = TSource::Driver;
        } else if (IsOurs(info.dli_fname)) {
            source = TSource::Ours;
            caller = frames[i];
        }
    }
    Note(source, caller);
    Inside = false;
}

} // namespace

extern "C" {

// Blocks still come from glibc, so free needs no replacement.
void* malloc(size_t size) {
    Classify();
    return __libc_malloc(size);
}

void* calloc(size_t count, size_t size) {
    Classify();
    return __libc_calloc(count, size);
}

void* realloc(void* pointer, size_t size) {
    Classify();
    return __libc_realloc(pointer, size);
}

void* memalign(size_t alignment, size_t size) {
    Classify();
    return __libc_memalign(alignment, size);
}

void* aligned_alloc(size_t alignment, size_t size) {
    Classify();
    return __libc_memalign(alignment, size);
}

int posix_memalign(void** result, size_t alignment, size_t size) {
    Classify();
    void* pointer = __libc_memalign(alignment, size);
    // The error goes back as the return value, and *result is left untouched.
    if (!pointer) return 12; // ENOMEM
    *result = pointer;
    return 0;
}

} // extern "C"

void StartCountingAllocations() {
    // The first backtrace loads the unwinder, which allocates: do it before counting.
    void* frames[4];
    backtrace(frames, 4);
    Current = TAllocationCount{};
    Current.OurCallers.reserve(8);
    // Must be set before Counting, because Note writes through it without a check.
    Count = &Current;
    Counting = true;
}

TAllocationCount StopCountingAllocations() {
    // Cleared first, so that Note cannot meet a null Count and the copy of Current made on return
    // is not counted.
    Counting = false;
    Count = nullptr;
    return Current;
}
