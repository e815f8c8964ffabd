// The script tool's output side: what it prints must arrive, the timeline picture is written whole or not
// at all and never over its own inputs, and a clamped time axis is said.
#include "tools/vellum_sync/Timeline.h"

#include "platform/ChildProcess.h"
#include "platform/Stream.h"
#include "sync/SyncLint.h"
#include "sync/SyncModel.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Starts the script tool as a child process and judges it from outside, by its exit code, its
// exact stderr text and what is left in the folder. The fixture writes a small clean script into a
// scratch folder, each test may add files beside it, and Tool runs one command line there and
// returns a TRun. Tool deletes its stderr file before it returns, so a later look at the folder
// sees just the inputs and what the tool left.
struct TRun {
    int ExitCode = -1;
    std::string Errors;
};

// Lints without findings; the tests rely on that wherever they expect an empty stderr.
const std::string Script =
    "*CHANNELS {\n*CHANNEL {\n*DOT { *FRAME 1500 *QUANTITY 1 *VALUE 1 300 }\n}\n}\n"
    "*PARTS {\n*PART { *NAME Back1 *START 0 *STOP 6000 *CHANNELS { *QUANTITY 1 *CHANNEL 1 1 } }\n}\n";

class SyncToolOutput : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(Scratch.Path.empty());
        Dir = Scratch.Path;
        ScriptFile = Dir + "/sync.nsk";
        std::ofstream(ScriptFile) << Script;
    }

    // Runs the tool through the shell: `command` holds the arguments and any redirection of stdout; stderr
    // is caught. `before` runs first in the same shell.
    TRun Tool(const std::string& command, const std::string& before = "") const {
        // The paths go into the shell line unquoted, so the scratch path must hold no spaces or
        // shell characters.
        const std::string errors = Dir + "/stderr.txt";
        const int status =
            std::system((before + " " + VELLUM_SYNC_TOOL + " " + command + " 2>" + errors).c_str());
        // Braced initialisers run left to right and Slurp has finished before the file is removed
        // below.
        TRun run{CommandExitCode(status), Slurp(errors)};
        fs::remove(errors);
        return run;
    }

    // Directory order is unspecified, hence the sort before lists are compared. Dot files are
    // listed too, so a leftover temporary file shows up.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(Dir))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    TScratchFolder Scratch{"vellum-sync-output"};
    std::string Dir, ScriptFile;
};

} // namespace

TEST_F(SyncToolOutput, OutputThatCannotBeWrittenIsAnError) {
    const struct {
        std::string Command, Message;
    } cases[] = {
        {"dump " + ScriptFile + " >/dev/full",
         "vellum_sync: cannot write the output: No space left on device\n"},
        {"dump " + ScriptFile + " >&-", "vellum_sync: cannot write the output: Bad file descriptor\n"},
        {"lint " + ScriptFile + " >/dev/full", ""}, // a clean script prints nothing
        {"--help >/dev/full", "vellum_sync: cannot write the output: No space left on device\n"},
        {"dump " + ScriptFile + " >/dev/null", ""},
    };
    for (const auto& c : cases) {
        const TRun run = Tool(c.Command);
        // An empty Message stands for success: exit code 0 and nothing on stderr. With a message
        // the code must be 1.
        EXPECT_EQ(run.ExitCode, c.Message.empty() ? 0 : 1) << c.Command;
        EXPECT_EQ(run.Errors, c.Message) << c.Command;
    }
}

TEST_F(SyncToolOutput, TheTimelineIsNeverWrittenOverItsInputs) {
    fs::create_symlink(ScriptFile, Dir + "/link.nsk");
    std::ofstream(Dir + "/music.mp3") << "music";
    // The script is named three ways (plainly, through "/./" and through a symlink), so comparing
    // path strings alone would not catch them all.
    for (const std::string& out : {ScriptFile, Dir + "/./sync.nsk", Dir + "/link.nsk", Dir + "/music.mp3"}) {
        const TRun run = Tool("timeline " + ScriptFile + " --music " + Dir + "/music.mp3 -o " + out);
        EXPECT_EQ(run.ExitCode, 2) << out;
        // Just the start of the message is compared; the words after "is the input" may differ
        // between script and music.
        EXPECT_EQ(run.Errors.rfind("vellum_sync: -o " + out + " is the input ", 0), 0u) << run.Errors;
    }
    EXPECT_EQ(Slurp(ScriptFile), Script);
    EXPECT_EQ(Slurp(Dir + "/music.mp3"), "music");
}

TEST_F(SyncToolOutput, ATimelineOntoADeviceOrFifoIsRefusedBeforeAnyWork) {
    // Nodes of the test's own stand in for the system's (as root, the rename replaced /dev/null itself).
    ASSERT_EQ(mkfifo((Dir + "/fifo.png").c_str(), 0600), 0);
    // Making a device node usually needs root. Where mknod fails, the device case is left out and
    // the FIFO is still tested.
    const bool device = mknod((Dir + "/device.png").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    std::vector<std::pair<std::string, std::string>> cases = {{"fifo.png", "a FIFO, not a regular file"}};
    if (device) cases.push_back({"device.png", "a device, not a regular file"});
    for (const auto& [name, why] : cases) {
        // Opening a FIFO for writing blocks until a reader comes, so without the early refusal
        // this call could hang.
        const TRun run = Tool("timeline " + ScriptFile + " -o " + Dir + "/" + name);
        EXPECT_EQ(run.ExitCode, 1) << name;
        EXPECT_EQ(run.Errors, "vellum_sync: cannot write " + Dir + "/" + name + ": " + why + "\n");
    }
    // A rename onto the path would have left a regular file here.
    EXPECT_TRUE(fs::is_fifo(Dir + "/fifo.png"));
    if (device) {
        EXPECT_TRUE(fs::is_character_file(Dir + "/device.png"));
    }
    for (const std::string& name : Names()) EXPECT_NE(name[0], '.') << "no temporary file left";
}

TEST_F(SyncToolOutput, ATimelineThatCannotBeFinishedLeavesTheOldPicture) {
    std::ofstream(Dir + "/timeline.png") << "good";
    // A file size limit of 2 KB stands in for a full disk.
    const TRun run =
        Tool("timeline " + ScriptFile + " -o " + Dir + "/timeline.png", "ulimit -f 4;");
    EXPECT_EQ(run.ExitCode, 1);
    // This is the text for EFBIG. The tool can report it only if SIGXFSZ, which ends a process by
    // default, does not stop it first.
    EXPECT_EQ(run.Errors, "vellum_sync: cannot write " + Dir + "/timeline.png: File too large\n");
    EXPECT_TRUE(Slurp(Dir + "/timeline.png") == "good");
    EXPECT_EQ(Names(), (std::vector<std::string>{"sync.nsk", "timeline.png"})) << "no temporary file left";
}

TEST_F(SyncToolOutput, AClampedAxisIsSaid) {
    // A dot three hours in and a window that opens two hours before 0.
    const std::string far =
        "*CHANNELS {\n*CHANNEL {\n*DOT { *FRAME 1080000 *QUANTITY 1 *VALUE 1 300 }\n}\n}\n"
        "*PARTS {\n*PART { *NAME Back1 *START 0 *STOP 6000 }\n"
        "*PART { *NAME Back2 *START -720000 *STOP 500 }\n}\n";
    std::ofstream(ScriptFile) << far;
    TMemoryStream stream(far.data(), far.size());
    TSyncDemo demo;
    std::vector<TSyncFinding> findings = LintSyncScript(stream, demo);
    const TTimeline timeline(demo, std::move(findings), {}, "sync.nsk");
    // Times are in centiseconds: 1080000 is 10800 s and -720000 is -7200 s, both beyond 3600 s.
    // The 0, 500 and 6000 lie inside and are not counted.
    EXPECT_EQ(timeline.GetClampedTimes(), 2u);

    const TRun run = Tool("timeline " + ScriptFile + " -o " + Dir + "/timeline.png");
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_NE(
        run.Errors.find("vellum_sync: 2 times lie more than an hour from 0; the axis stops at -3600 s and "
                        "3600 s and shows them at its ends\n"),
        std::string::npos)
        << run.Errors;
    EXPECT_TRUE(fs::exists(Dir + "/timeline.png"));

    // The same output path again, now with a script inside the axis: replacing an existing picture
    // must succeed silently.
    std::ofstream(ScriptFile) << Script;
    EXPECT_EQ(Tool("timeline " + ScriptFile + " -o " + Dir + "/timeline.png").Errors, "") << "nothing to say";
}
