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

    std::filesystem::create_directory(Dir + "/taken.png");
    TAtomicFile file(Dir + "/taken.png");
    std::fputs("picture", file.GetStream());
    EXPECT_FALSE(file.Commit());
    EXPECT_EQ(file.GetError(), "Is a directory");
    EXPECT_EQ(Names(), std::vector<std::string>{"taken.png"});
}
