// The run's signals and standard streams, each case in a child process: a termination request cannot be
// taken back, and the cases break the child's stderr on purpose.
#include "platform/Log.h"
#include "platform/Window.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Exits 0 when the signal was taken as a termination request (or, ignored, as none) and the child lives on.
void RaiseAndReport(int number, bool ignoredBefore) {
    if (ignoredBefore) std::signal(number, SIG_IGN);
    Application::InstallSignalHandlers();
    raise(number);
    const bool requested = Application::Terminated() && Application::TerminationSignal() == number;
    std::exit(requested != ignoredBefore ? 0 : 1);
}

} // namespace

TEST(ApplicationSignals, HangUpEndsTheRunLikeInterruptAndTerminate) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct {
        const char* name;
        int number;
        bool ignoredBefore;
    } cases[] = {
        {"SIGINT", SIGINT, false},
        {"SIGTERM", SIGTERM, false},
        {"SIGHUP", SIGHUP, false},
        // Started with nohup: the run outlives its terminal.
        {"SIGHUP under nohup", SIGHUP, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(RaiseAndReport(c.number, c.ignoredBefore), testing::ExitedWithCode(0), "");
    }
}

TEST(ApplicationSignals, AStderrWithoutReaderOrClosedLosesOnlyTheLines) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The reader has gone: each write fails, and nothing ends the program.
    EXPECT_EXIT(
        {
            Application::InstallSignalHandlers();
            int ends[2];
            if (pipe(ends) != 0) std::exit(2);
            close(ends[0]);
            dup2(ends[1], 2);
            for (int i = 0; i < 100; ++i)
                Log("test", "line %d", i);
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
    // Started without stderr (2>&-): a file opened later must not take its number and get the log lines.
    EXPECT_EXIT(
        {
            close(2);
            OpenMissingStandardStreams();
            const int file = open("/dev/zero", O_RDONLY);
            Log("test", "a line for the null device");
            std::exit(file > 2 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}
