// Termination requests from the console (Ctrl-C, Ctrl-Break, its window closed, logoff, shutdown) in place
// of signals: each ends the run the way Escape does. A crash gives the display mode back and is logged.
// Exit statuses are the system's own.
#include "platform/win32/Win32Platform.h"

#include "platform/Backend.h"
#include "platform/ChildProcess.h"
#include "platform/Log.h"

#include <csignal>

namespace {

// What a console event is called among the signal numbers the run's reports use.
int SignalOf(DWORD event) {
    switch (event) {
    case CTRL_C_EVENT:
        return SIGINT;
    case CTRL_BREAK_EVENT:
        return SIGBREAK;
    default:
        return SIGTERM;
    }
}

BOOL WINAPI OnConsoleEvent(DWORD event) {
    RequestTermination(SignalOf(event));
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
        // The system ends the process once this returns: the user's display mode goes back now, and the
        // main loop gets a moment to finish on its own.
        if (Win32.ModeChanged) ChangeDisplaySettingsA(nullptr, 0);
        Sleep(4000);
    }
    return TRUE;
}

// The file name of the module holding `address` (the program, a plug-in, a system DLL); "?" when none does.
std::string ModuleAt(void* address) {
    HMODULE module = nullptr;
    wchar_t path[MAX_PATH];
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            static_cast<LPCWSTR>(address), &module) ||
        GetModuleFileNameW(module, path, MAX_PATH) == 0) {
        return "?";
    }
    const std::string name = Utf8Path(path);
    return name.substr(name.find_last_of("\\/") + 1);
}

// An exception nothing caught (a plug-in's bad pointer, a failed check): the crash cannot be survived, but
// the user's display mode comes back first. The process then ends with the exception's code as its
// status, without the system's crash dialog (a box would wait over a show that is gone).
LONG WINAPI OnCrash(EXCEPTION_POINTERS* exception) {
    const bool restore = Win32.ModeChanged;
    if (restore) ChangeDisplaySettingsA(nullptr, 0);
    const EXCEPTION_RECORD& record = *exception->ExceptionRecord;
    Log("vellum", "crashed: exception 0x%08lX at %p in %s%s", static_cast<unsigned long>(record.ExceptionCode),
        record.ExceptionAddress, ModuleAt(record.ExceptionAddress).c_str(),
        restore ? "; the display mode is restored" : "");
    return EXCEPTION_EXECUTE_HANDLER;
}

} // namespace

void Application::InstallSignalHandlers() {
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
    SetUnhandledExceptionFilter(OnCrash);
}

int Application::TerminationExitStatus() {
    // As a console program ended by Ctrl-C reports it (STATUS_CONTROL_C_EXIT).
    return static_cast<int>(0xC000013AU);
}

std::string SignalName(int number) {
    switch (number) {
    case SIGINT:
        return "SIGINT";
    case SIGTERM:
        return "SIGTERM";
    case SIGBREAK:
        return "SIGBREAK";
    case SIGABRT:
        return "SIGABRT";
    default:
        return "signal " + std::to_string(number);
    }
}

int CommandExitCode(int systemResult) {
    // std::system hands back the command's own exit code here.
    return systemResult;
}
