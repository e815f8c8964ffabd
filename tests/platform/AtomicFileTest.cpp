// An atomic output file shows up whole under its name or not at all, and never takes the place of a good
// file when it cannot be finished.
#include "platform/AtomicFile.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

class AtomicFile : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(Scratch.Path.empty());
        Dir = Scratch.Path;
    }

    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(Dir))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string Slurp(const std::string& name) const { return ::Slurp(Dir + "/" + name); }
    void Put(const std::string& name, const std::string& text) const {
        std::ofstream(Dir + "/" + name, std::ios::binary) << text;
    }
    TScratchFolder Scratch{"vellum-atomic"};
    std::string Dir;
};

} // namespace

TEST_F(AtomicFile, AppearsUnderItsNameOnlyWhenCommittedAndReplacesTheOldFileWhole) {
    Put("picture.png", "old");
    {
        TAtomicFile file(Dir + "/picture.png");
        ASSERT_TRUE(file.IsOpen()) << file.GetError();
        // A hidden name beside it, with the same extension (ffmpeg picks the container by it).
        const std::filesystem::path temporary(file.GetTemporaryName());
        EXPECT_EQ(temporary.parent_path(), std::filesystem::path(Dir));
        EXPECT_EQ(temporary.filename().string()[0], '.');
        EXPECT_EQ(temporary.extension(), ".png");
        std::fputs("new picture", file.GetStream());
        std::fflush(file.GetStream());
        EXPECT_EQ(Slurp("picture.png"), "old") << "not before it is committed";
        ASSERT_TRUE(file.Commit()) << file.GetError();
    }
    EXPECT_EQ(Slurp("picture.png"), "new picture");
    EXPECT_EQ(Names(), std::vector<std::string>{"picture.png"});
    // The permissions of any new file, not the private ones of a temporary file.
    const mode_t mask = umask(0);
    umask(mask);
    struct stat status;
    ASSERT_EQ(stat((Dir + "/picture.png").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0666 & ~mask);
}

TEST_F(AtomicFile, AFileNotCommittedLeavesNothingAndTheOldFileAsItWas) {
    Put("sheet.png", "good");
    {
        TAtomicFile file(Dir + "/sheet.png");
        std::fputs("half a", file.GetStream());
    }
    {
        TAtomicFile file(Dir + "/sheet.png");
        std::fputs("half a", file.GetStream());
        file.Discard();
        EXPECT_FALSE(file.Commit());
    }
    EXPECT_EQ(Names(), std::vector<std::string>{"sheet.png"});
    EXPECT_EQ(Slurp("sheet.png"), "good");
}

TEST_F(AtomicFile, AWriteThatDoesNotFitFailsTheCommitAndKeepsTheOldFile) {
    Put("big.png", "good");
    // In a child of its own: a file size limit stands in for a full disk.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        TAtomicFile file(Dir + "/big.png");
        const std::string block(1000, 'x');
        for (int i = 0; i < 10; ++i)
            std::fwrite(block.data(), 1, block.size(), file.GetStream());
        const bool committed = file.Commit();
        _exit(!committed && file.GetError() == "File too large" ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the commit failed with the write's reason";
    EXPECT_EQ(Names(), std::vector<std::string>{"big.png"});
    EXPECT_EQ(Slurp("big.png"), "good");
}

TEST_F(AtomicFile, SaysWhyItCannotBeMadeOrPutInPlace) {
    TAtomicFile nowhere(Dir + "/missing/picture.png");
    EXPECT_FALSE(nowhere.IsOpen());
    EXPECT_EQ(nowhere.GetError(), "No such file or directory");
    EXPECT_FALSE(nowhere.Commit());

    // A folder that appears under the name after the file was made: the rename says no.
    TAtomicFile file(Dir + "/taken.png");
    ASSERT_TRUE(file.IsOpen()) << file.GetError();
    std::filesystem::create_directory(Dir + "/taken.png");
    std::fputs("picture", file.GetStream());
    EXPECT_FALSE(file.Commit());
    EXPECT_EQ(file.GetError(), "Is a directory");
    EXPECT_EQ(Names(), std::vector<std::string>{"taken.png"});
}

TEST_F(AtomicFile, ANameThatIsThereAndNotARegularFileIsRefusedBeforeAnythingIsMade) {
    // The rename would take the place of the node itself: a device, a FIFO a reader waits on, a folder.
    Put("target.png", "good");
    ASSERT_EQ(symlink("fifo.png", (Dir + "/to-fifo.png").c_str()), 0);
    ASSERT_EQ(symlink("target.png", (Dir + "/to-file.png").c_str()), 0);
    ASSERT_EQ(mkfifo((Dir + "/fifo.png").c_str(), 0600), 0);
    std::filesystem::create_directory(Dir + "/folder.png");
    // A node like /dev/null's own, made here; only root may make one.
    const bool device = mknod((Dir + "/device.png").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    const struct {
        const char* Name;
        std::string Why;
    } cases[] = {
        {"fifo.png", "a FIFO, not a regular file"},
        {"to-fifo.png", "a FIFO, not a regular file"},
        {"folder.png", "a directory, not a file"},
        {"device.png", device ? "a device, not a regular file" : ""},
        {"missing.png", ""},
        {"target.png", ""},
    };
    const std::vector<std::string> before = Names();
    for (const auto& c : cases) {
        if (!device && c.Name == std::string("device.png")) continue;
        EXPECT_EQ(TAtomicFile::WhyNotReplaceable(Dir + "/" + c.Name), c.Why) << c.Name;
        if (c.Why.empty()) continue;
        TAtomicFile file(Dir + "/" + c.Name);
        EXPECT_FALSE(file.IsOpen()) << c.Name;
        EXPECT_EQ(file.GetError(), c.Why) << c.Name;
        EXPECT_FALSE(file.Commit()) << c.Name;
    }
    EXPECT_EQ(Names(), before) << "no temporary file made, nothing replaced";

    // A link to a regular file is replaced itself; what it points at stays.
    TAtomicFile file(Dir + "/to-file.png");
    ASSERT_TRUE(file.IsOpen()) << file.GetError();
    std::fputs("new", file.GetStream());
    ASSERT_TRUE(file.Commit()) << file.GetError();
    EXPECT_EQ(Slurp("to-file.png"), "new");
    EXPECT_EQ(Slurp("target.png"), "good");
    EXPECT_FALSE(std::filesystem::is_symlink(Dir + "/to-file.png"));
}
