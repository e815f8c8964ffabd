// Termination requests by signal: SIGINT, SIGTERM and SIGHUP end the run the way Escape does, and the exit
// status then says which one, as shells report it.
#include "platform/Backend.h"
#include "platform/Window.h"

#include <csignal>
#include <cstring>

namespace {

void OnSignal(int number) {
    RequestTermination(number);
}

} // namespace

void Application::InstallSignalHandlers() {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // A closed terminal ends the run the same way, so the display mode goes back; unless the program was
    // started to outlive its terminal (nohup), which leaves SIGHUP ignored.
    struct sigaction hangUp;
    if (sigaction(SIGHUP, nullptr, &hangUp) == 0 && hangUp.sa_handler != SIG_IGN)
        sigaction(SIGHUP, &action, nullptr);
    // A write to a stderr whose reader has gone fails instead of ending the program.
    std::signal(SIGPIPE, SIG_IGN);
}

int Application::TerminationExitStatus() {
    return 128 + TerminationSignal();
}
