// Shared libraries loaded by name at run time.
#pragma once

#include <string>

// The file a library name stands for: "<name>" and the system's suffix ("fxPlug" gives "fxPlug.so" here).
std::string LibraryFileName(const std::string& name);
// Loads the library named `name` (a plain name, no folders), looked up beside the program and then in the
// working directory, matching the file name without regard to letter case. A file that is not a sound shared
// library for this machine is not handed to the loader. Returns nullptr when it cannot be loaded;
// DynamicLibraryLastError says why (naming the file).
void* LoadDynamicLibrary(const std::string& name);
// Loads a library by its exact file name through the system's search path (for system libraries).
void* LoadSystemLibrary(const std::string& fileName);
void* GetLibrarySymbol(void* library, const std::string& symbol);
std::string DynamicLibraryLastError();
// A folder LoadDynamicLibrary looks in before the program's own (builds of the plug-ins for another OpenGL
// binding), ending in a separator; empty: none.
void SetPreferredLibraryFolder(const std::string& folder);
// The folder holding the running program, with a trailing separator, in UTF-8.
std::string ProgramDirectory();

// Marks a call into a loaded library's code for as long as it lives (the hosts wrap each entry-point call;
// LoadDynamicLibrary wraps the library's load-time constructors). Such code may crash or never return: on
// POSIX a crash inside it is named ("plugin: fxPlug crashed in dllinit (SIGSEGV)") before the process ends
// with the signal, and a termination request that the call keeps from being served ends the run on its own
// after a short wait (Application::InstallSignalHandlers sets both up). `library` and `entry` must outlive
// the call.
class TLibraryCall {
public:
    TLibraryCall(const char* library, const char* entry);
    ~TLibraryCall();
    TLibraryCall(const TLibraryCall&) = delete;
    TLibraryCall& operator=(const TLibraryCall&) = delete;

private:
    const char* OuterLibrary;
    const char* OuterEntry;
};
// The call running now, for the crash report (async-signal-safe): false when none is.
bool RunningLibraryCall(const char*& library, const char*& entry, unsigned& sequence);
