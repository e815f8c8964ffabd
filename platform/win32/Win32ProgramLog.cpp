// The log of a program of the Windows subsystem: no console opens for it, so its lines go to a file, and to
// a console only when it was started from one or asked for one.
#include "platform/win32/Win32Platform.h"

#include "platform/DynamicLibrary.h"
#include "platform/Log.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <io.h>

namespace {

bool HasStandardError() {
    const HANDLE handle = GetStdHandle(STD_ERROR_HANDLE);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

// A new log, replacing the previous run's; others may read it while the program writes.
std::FILE* CreateLog(const std::wstring& path) {
    const HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                      CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return nullptr;
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(handle);
        return nullptr;
    }
    std::FILE* file = _fdopen(fd, "wb");
    if (!file) _close(fd);
    return file;
}

} // namespace

void OpenProgramLog(const char* name, bool console) {
    // Started by a double click the program has no standard handles; from a console window (cmd) it has none
    // either, but can attach to that console. A starter that redirected them has given it a file or a pipe.
    if (!HasStandardError() && (AttachConsole(ATTACH_PARENT_PROCESS) || (console && AllocConsole()))) {
        std::freopen("CONOUT$", "w", stdout);
        std::freopen("CONOUT$", "w", stderr);
    }
    // Before the log file takes a number: a stream that is still missing is the null device.
    OpenMissingStandardStreams();
    if (!name) return;

    const std::wstring fileName = WidePath(name) + L".log";
    std::wstring path = WidePath(ProgramDirectory()) + fileName;
    std::FILE* log = CreateLog(path);
    if (!log) {
        // A folder the user may not write to (Program Files, a read-only share): the user's local data.
        const wchar_t* local = _wgetenv(L"LOCALAPPDATA");
        const std::wstring folder = std::wstring(local ? local : L".") + L"\\vellum";
        CreateDirectoryW(folder.c_str(), nullptr);
        path = folder + L"\\" + fileName;
        log = CreateLog(path);
        if (log) {
            CopyLogTo(log);
            Log("log", "%s cannot be written; this run's log is %s", ProgramDirectory().c_str(),
                Utf8Path(path).c_str());
        }
    }
    CopyLogTo(log);
}
