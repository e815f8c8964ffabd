// A plug-in that crashes or hangs cannot be survived, but it is named: which library, which entry point,
// and the process ends with the signal's own status. A termination request that a hung call keeps from
// being served still ends the run. Each case runs in a child process of its own.
#include "parts/PluginHosts.h"
#include "platform/Window.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The host of fxPlug, over the crashing library, with its calls in reach.
struct TCrashHost : TVosk1 {
    TCrashHost() : TVosk1("crashplug") {}
    using TVosk1::CallInit;
    using TVosk1::CallPaint;
};

} // namespace

TEST(PluginCrash, IsNamedAndEndsTheProcessWithItsSignal) {
    TScratchFolder scratch("vellum-plugin-crash");
    ASSERT_FALSE(scratch.Path.empty());
    const struct {
        const char* At;
        bool Terminate; // SIGTERM once the call is under way
        int Signal;
        std::string Said;
    } cases[] = {
        {"constructor", false, SIGSEGV, "plugin: crashplug crashed in its load-time constructors (SIGSEGV)\n"},
        {"init-null", false, SIGSEGV, "plugin: crashplug crashed in dllinit (SIGSEGV)\n"},
        {"init-abort", false, SIGABRT, "plugin: crashplug crashed in dllinit (SIGABRT)\n"},
        {"paint-null", false, SIGSEGV, "plugin: crashplug crashed in dllpaintframe (SIGSEGV)\n"},
        {"init-hang", true, SIGTERM, "plugin: crashplug did not return from dllinit (SIGTERM)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.At);
        const std::string errors = scratch.Path + "/" + c.At + ".txt";
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const rlimit noCore{0, 0};
            setrlimit(RLIMIT_CORE, &noCore);
            const int fd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(fd, 2);
            setenv("VELLUM_CRASH_AT", c.At, 1);
            Application::InstallSignalHandlers();
            TCrashHost host;
            host.CallInit();
            host.CallPaint(true, 1.0f, 100.0);
            _exit(0);
        }
        if (c.Terminate) {
            usleep(300000);
            kill(child, SIGTERM);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status)) << "exit status " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        if (WIFSIGNALED(status)) {
            EXPECT_EQ(WTERMSIG(status), c.Signal);
        }
        std::ifstream in(errors);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), c.Said);
    }
}
