// Child processes: a program that is not there is told apart at the start, the way a child ended is named,
// and every input reaches it, the extra ones by the file name it is given.
#include "platform/ChildProcess.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

TEST(ChildProcess, AProgramThatIsNotThereIsNotFoundAtTheStart) {
    TChildProcess child;
    EXPECT_FALSE(child.Start({"vellum-no-such-program"}, 1));
    EXPECT_EQ(child.GetStartError(), "not found");
    EXPECT_FALSE(child.Write(0, "x", 1));
    EXPECT_EQ(child.Finish().Description, "never started");
}

TEST(ChildProcess, TellsHowTheChildEnded) {
    const struct {
        std::string Script;
        bool Success;
        std::string Description;
    } cases[] = {
        {"exit 0", true, "exit status 0"},
        {"exit 3", false, "exit status 3"},
        {"kill -KILL $$", false, "killed by SIGKILL"},
        {"kill -SEGV $$", false, "killed by SIGSEGV"},
    };
    for (const auto& c : cases) {
        TChildProcess child;
        ASSERT_TRUE(child.Start({"sh", "-c", c.Script}, 0)) << child.GetStartError();
        const TChildExit exit = child.Finish();
        EXPECT_EQ(exit.Success, c.Success) << c.Script;
        EXPECT_EQ(exit.Description, c.Description) << c.Script;
    }
}

TEST(ChildProcess, FeedsStandardInputAndExtraInputsByTheirNames) {
    TScratchFolder scratch("vellum-child");
    const std::string dir = scratch.Path;
    TChildProcess child;
    // The extra inputs are opened by name, as ffmpeg opens its second input.
    ASSERT_TRUE(child.Start({"sh", "-c", "cat > \"$0/in0\"; cat \"$1\" > \"$0/in1\"; cat \"$2\" > \"$0/in2\"",
                             dir, TChildProcess::GetInputPath(1), TChildProcess::GetInputPath(2)},
                            2));
    const std::string data[3] = {"frames", std::string(300000, 'a'), "sound"};
    // Standard input first: the child reads the inputs in turn.
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(child.Write(i, data[i].data(), data[i].size()));
        child.CloseInput(i);
    }
    EXPECT_TRUE(child.Finish().Success);
    for (int i = 0; i < 3; ++i) {
        std::ifstream in(dir + "/in" + std::to_string(i), std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), data[i])
            << "input " << i;
    }
}

TEST(ChildProcess, AKilledChildFailsTheWritesAndIsReaped) {
    TChildProcess child;
    ASSERT_TRUE(child.Start({"sleep", "60"}, 0));
    child.Kill();
    const std::string block(1 << 20, 'x');
    EXPECT_FALSE(child.Write(0, block.data(), block.size()));
    EXPECT_EQ(child.Finish().Description, "killed by SIGKILL");
}
