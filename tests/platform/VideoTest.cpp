// Bringing up video: without a display it is refused (SDL would quietly draw offscreen, unseen), unless
// offscreen video was asked for by name. Each case runs in a child process: the answer is kept per process.
#include "platform/Window.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct TVideoAnswer {
    bool Ready = false;
    std::string Error;
};

// Runs InitializeVideo in a child with the given environment changes.
TVideoAnswer AskInChild(const std::function<void()>& prepare) {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("no pipe");
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"})
            unsetenv(variable);
        prepare();
        const std::string answer = (Application::InitializeVideo() ? "1" : "0") + Application::VideoError();
        const ssize_t written = write(fds[1], answer.data(), answer.size());
        _exit(written == static_cast<ssize_t>(answer.size()) ? 0 : 1);
    }
    close(fds[1]);
    std::string answer;
    char buffer[256];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
        answer.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || answer.empty())
        throw std::runtime_error("child failed");
    return {answer[0] == '1', answer.substr(1)};
}

} // namespace

TEST(Video, WithoutADisplayOnlyOffscreenVideoAskedForByNameComesUp) {
    struct Case {
        const char* name;
        std::function<void()> prepare;
        bool ready;
        std::string error; // the start of VideoError()
    } cases[] = {
        {"nothing set", [] {}, false, "no display (DISPLAY and WAYLAND_DISPLAY are not set)"},
        {"empty DISPLAY", [] { setenv("DISPLAY", "", 1); }, false,
         "no display (DISPLAY and WAYLAND_DISPLAY are not set)"},
        // No X server listens there: SDL would fall back to its offscreen driver.
        {"dead DISPLAY", [] { setenv("DISPLAY", ":4077", 1); }, false,
         "no display (none could be opened at DISPLAY=:4077)"},
        {"SDL_VIDEODRIVER", [] { setenv("SDL_VIDEODRIVER", "offscreen", 1); }, true, ""},
        {"UseOffscreenVideo", [] { Application::UseOffscreenVideo(); }, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TVideoAnswer answer = AskInChild(c.prepare);
        EXPECT_EQ(answer.Ready, c.ready);
        EXPECT_EQ(answer.Error, c.error);
    }
}
