// Termination requests from the console (Ctrl-C, Ctrl-Break, its window closed, logoff, shutdown) in place
// of signals: each ends the run the way Escape does. Exit statuses are the system's own.
#include "platform/win32/Win32Platform.h"

#include "platform/Backend.h"
#include "platform/ChildProcess.h"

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

} // namespace

void Application::InstallSignalHandlers() {
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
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
