// Message boxes through a box program: a closed box returns, a box that cannot be shown reaches stderr, and a
// termination signal takes the box away with every process it started. A shell script stands in for the box
// program; like SDL's box it leaves the waiting to a child of its own.
#include "platform/MessageBox.h"
#include "platform/Window.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

// A box program that records its arguments, starts `body` in the background and waits for it.
std::string WriteBoxProgram(const std::string& folder, const std::string& body) {
    const std::string path = folder + "/box.sh";
    std::ofstream(path) << "#!/bin/sh\n"
                        << "cd '" << folder << "'\n"
                        << "printf '%s|%s' \"$1\" \"$2\" > arguments\n"
                        << "echo $$ > box.pid\n"
                        << body << "\n";
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path;
}

// True while the process exists and has not ended (a zombie has ended).
bool Running(pid_t pid) {
    const std::string stat = Slurp("/proc/" + std::to_string(pid) + "/stat");
    const size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
}

} // namespace

TEST(MessageBox, ClosedBoxReturnsAndUnshownBoxGoesToStderr) {
    TScratchFolder folder;
    struct Case {
        const char* name;
        const char* body;
        std::string stderrText;
    } cases[] = {
        {"closed", "exit 0", ""},
        {"no display", "exit 1", "fel: Invalid operation\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetMessageBoxProgram(WriteBoxProgram(folder.Path, c.body));
        testing::internal::CaptureStderr();
        ShowMessageBox("fel", "Invalid operation");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.stderrText);
        EXPECT_EQ(Slurp(folder.Path + "/arguments"), "fel|Invalid operation");
    }
    SetMessageBoxProgram("");
}

// Runs last in its program: the termination request cannot be taken back.
TEST(MessageBox, TerminationSignalTakesTheBoxAwayWithWhatItStarted) {
    TScratchFolder folder;
    SetMessageBoxProgram(WriteBoxProgram(folder.Path, "sleep 300 &\necho $! > child.pid\nwait"));
    Application::InstallSignalHandlers();
    ASSERT_EQ(Application::TerminationSignal(), 0);

    std::atomic<bool> sent{false};
    std::thread signaller([&] {
        while (!std::filesystem::exists(folder.Path + "/child.pid"))
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(100)); // the box is up and waited for
        sent = true;
        kill(getpid(), SIGTERM);
    });
    ShowMessageBox("vellum", "Cannot open file sync.nsk");
    signaller.join();
    EXPECT_TRUE(sent);
    EXPECT_EQ(Application::TerminationSignal(), SIGTERM);
    EXPECT_TRUE(Application::Terminated());
    const pid_t box = std::stoi(Slurp(folder.Path + "/box.pid"));
    const pid_t child = std::stoi(Slurp(folder.Path + "/child.pid"));
    EXPECT_FALSE(Running(box));
    // The box program's own child goes too: it is what shows SDL's box.
    for (int i = 0; i < 100 && Running(child); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(Running(child));

    // The first signal is the one reported; later boxes of the ending run go to stderr without a program.
    kill(getpid(), SIGINT);
    EXPECT_EQ(Application::TerminationSignal(), SIGTERM);
    std::filesystem::remove(folder.Path + "/arguments");
    testing::internal::CaptureStderr();
    ShowMessageBox("fel", "Invalid value");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "fel: Invalid value\n");
    EXPECT_FALSE(std::filesystem::exists(folder.Path + "/arguments"));
    SetMessageBoxProgram("");
}
