// Modal message boxes, shown by a box program in a process group of its own (SDL's box where it is missing).
#include "platform/MessageBox.h"

#include "platform/Backend.h"
#include "platform/DynamicLibrary.h"
#include "platform/Window.h"
#include "platform/sdl/SdlPlatform.h"

#include <SDL2/SDL.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

const char* const kBoxProgramName = "vellum_message_box";

// The box program, in a new process group, with the default signal dispositions and an empty mask.
pid_t StartBoxProgram(const std::string& program, const std::string& caption, const std::string& text) {
    posix_spawnattr_t attributes;
    if (posix_spawnattr_init(&attributes) != 0) return -1;
    sigset_t defaults, none;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    sigaddset(&defaults, SIGPIPE);
    sigemptyset(&none);
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(caption.c_str()),
                    const_cast<char*>(text.c_str()), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), nullptr, &attributes, argv, environ) != 0) pid = -1;
    posix_spawnattr_destroy(&attributes);
    return pid;
}

// Waits for the box to be closed, or ends it, with everything it started, when a termination signal
// arrives. False when the box program could not show the box.
bool WaitForBox(pid_t pid) {
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (done < 0 && errno != EINTR) return true;
        if (Application::TerminationSignal() != 0) {
            kill(-pid, SIGKILL);
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            return true;
        }
        PlatformSleep(20);
    }
}

} // namespace

bool Backend::ShowMessageBox(const std::string& caption, const std::string& text) {
    // SDL shows its box from a child process it forks and waits for; a termination signal cannot reach that
    // child, so the box would hold the run until someone closed it. A box program of our own, in its own
    // process group, can be ended with its children the moment the signal arrives.
    const std::string program =
        Sdl.BoxProgram.empty() ? ProgramDirectory() + kBoxProgramName : Sdl.BoxProgram;
    if (access(program.c_str(), X_OK) == 0) {
        const pid_t pid = StartBoxProgram(program, caption, text);
        if (pid > 0) return WaitForBox(pid);
    }
    // Without the box program the box is shown here, and only closing it ends the wait.
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption.c_str(), text.c_str(), nullptr) == 0;
}

void SetMessageBoxProgram(const std::string& path) {
    Sdl.BoxProgram = path;
}
