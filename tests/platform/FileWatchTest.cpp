// The file watch sees saves in place and saves by rename, once each, and waits out a missing file.
#include "platform/FileWatch.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

TEST(FileWatch, SeesEachKindOfSaveOnce) {
    TScratchFolder scratch("vellum-watch");
    const std::string dir = scratch.Path;
    const std::string file = dir + "/sync.nsk";
    std::ofstream(file) << "first";
    TFileWatch watch(file);
    EXPECT_FALSE(watch.Changed()) << "the file as it was counts as seen";

    std::ofstream(file) << "second, longer";
    EXPECT_TRUE(watch.Changed()) << "saved in place";
    EXPECT_FALSE(watch.Changed()) << "the same save again";

    // An editor's save: a new file written beside it and renamed over the name, same size as before.
    std::ofstream(dir + "/sync.nsk.tmp") << "third, longer!";
    ASSERT_EQ(std::rename((dir + "/sync.nsk.tmp").c_str(), file.c_str()), 0);
    EXPECT_TRUE(watch.Changed()) << "saved by rename";

    ASSERT_EQ(std::remove(file.c_str()), 0);
    EXPECT_FALSE(watch.Changed()) << "a missing file is no change";
    std::ofstream(file) << "back";
    EXPECT_TRUE(watch.Changed()) << "the file that comes back is";
}
