// Signals: SIGINT, SIGTERM and SIGHUP end the run the way Escape does, and the exit status then says which
// one, as shells report it. A crash (or a termination request that a plug-in call keeps from being served)
// cannot be survived: it is named, the display mode goes back, and the process ends with the signal.
#include "platform/Backend.h"
#include "platform/DynamicLibrary.h"
#include "platform/Window.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace {

// How long a library call may keep a termination request waiting before the run ends without it.
constexpr unsigned kCallGraceSeconds = 2;

struct TSignalState {
    std::atomic<void (*)()> CrashRestore{nullptr};
    std::atomic<int> PendingTermination{0};
    std::atomic<unsigned> CallAtRequest{0}; // the library call running when the request came
};
TSignalState Signals;

const char* NameOf(int number) {
    switch (number) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGILL:
        return "SIGILL";
    case SIGFPE:
        return "SIGFPE";
    case SIGABRT:
        return "SIGABRT";
    case SIGINT:
        return "SIGINT";
    case SIGTERM:
        return "SIGTERM";
    case SIGHUP:
        return "SIGHUP";
    default:
        return "a signal";
    }
}

// write(2) only: nothing here may allocate or take a lock the interrupted code may hold.
void Say(const char* text) {
    const ssize_t ignored = write(2, text, std::strlen(text));
    (void)ignored;
}

// Says what ran ("plugin: fxPlug crashed in dllinit (SIGSEGV)"), puts the display mode back and ends the
// process with `number`'s own status.
[[noreturn]] void EndWith(int number, const char* what) {
    const char *library = nullptr, *entry = nullptr;
    unsigned sequence = 0;
    if (RunningLibraryCall(library, entry, sequence)) {
        Say("plugin: ");
        Say(library);
        Say(" ");
        Say(what);
        Say(" ");
        Say(entry);
    } else {
        Say("vellum: crashed"); // only a crash comes here without a library call running
    }
    Say(" (");
    Say(NameOf(number));
    Say(")\n");
    if (void (*restore)() = Signals.CrashRestore.load()) {
        // The window system may be what crashed, its lock held: a restore that hangs ends by the alarm.
        signal(SIGALRM, SIG_DFL);
        alarm(kCallGraceSeconds);
        restore();
    }
    signal(number, SIG_DFL);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, number);
    sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
    raise(number);
    _exit(128 + number); // not reached: the default action of every signal here ends the process
}

void OnCrash(int number) {
    EndWith(number, "crashed in");
}

void OnTermination(int number) {
    RequestTermination(number);
    const char *library = nullptr, *entry = nullptr;
    unsigned sequence = 0;
    // Served between frames, unless a library call never returns: the alarm looks again.
    if (RunningLibraryCall(library, entry, sequence) && Signals.PendingTermination.exchange(number) == 0) {
        Signals.CallAtRequest = sequence;
        alarm(kCallGraceSeconds);
    }
}

void OnAlarm(int) {
    const int number = Signals.PendingTermination.load();
    if (number == 0) return;
    const char *library = nullptr, *entry = nullptr;
    unsigned sequence = 0;
    if (RunningLibraryCall(library, entry, sequence) && sequence == Signals.CallAtRequest.load())
        EndWith(number, "did not return from");
    // Calls come and go: the request is being served; the alarm looks once more in case one sticks.
    Signals.CallAtRequest = sequence;
    alarm(kCallGraceSeconds);
}

void Install(int number, void (*handler)(int), int flags) {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    sigaction(number, &action, nullptr);
}

} // namespace

void Application::InstallSignalHandlers() {
    Install(SIGINT, OnTermination, SA_RESTART);
    Install(SIGTERM, OnTermination, SA_RESTART);
    // A closed terminal ends the run the same way, so the display mode goes back; unless the program was
    // started to outlive its terminal (nohup), which leaves SIGHUP ignored.
    struct sigaction hangUp;
    if (sigaction(SIGHUP, nullptr, &hangUp) == 0 && hangUp.sa_handler != SIG_IGN)
        Install(SIGHUP, OnTermination, SA_RESTART);
    Install(SIGALRM, OnAlarm, SA_RESTART);
    // A stack overflow has no stack left for its handler: it gets one of its own.
    static char alternateStack[64 * 1024];
    Backend::SetCrashStack(alternateStack, sizeof alternateStack);
    for (int number : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT})
        Install(number, OnCrash, SA_ONSTACK | SA_NODEFER | SA_RESETHAND);
    // A write to a stderr whose reader has gone fails instead of ending the program.
    std::signal(SIGPIPE, SIG_IGN);
}

int Application::TerminationExitStatus() {
    return 128 + TerminationSignal();
}

void Backend::SetCrashRestore(void (*restore)()) {
    Signals.CrashRestore = restore;
}
