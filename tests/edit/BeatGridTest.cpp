// The beat grid: snapping to sixteenths and its file beside the script.
#include "edit/BeatGrid.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// Checks the beat grid's arithmetic on a tempo and phase set by hand, then takes its settings file
// through a save, a load and a run of faulty texts. The second test works in a scratch folder.
TEST(BeatGrid, SnapsToTheNearestSixteenth) {
    TBeatGrid grid;
    grid.Bpm = 125; // a beat is 48 cs, a sixteenth 12
    grid.Phase = 3;
    // Grid lines lie at 3 + 12n: 776 is 5 past 771 and goes back, 778 is 5 short of 783 and goes
    // on, and -10 goes to -9.
    const struct {
        double Time, Snapped;
    } cases[] = {{0, 3}, {8, 3}, {10, 15}, {771, 771}, {776, 771}, {778, 783}, {-10, -9}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(c.Snapped, grid.SnapToSixteenth(c.Time)) << c.Time;
    EXPECT_DOUBLE_EQ(777.5, TBeatGrid().SnapToSixteenth(777.5)); // no grid: as it is
    // 99 is two beats of 48 plus 3, so the first beat is at 3 again.
    grid.Phase = 99;
    EXPECT_DOUBLE_EQ(3, grid.FirstBeat());
}

TEST(BeatGrid, ItsFileBesideTheScriptKeepsTheSetting) {
    TScratchFolder folder;
    const std::string file = TBeatGrid::FileFor(folder.Path + "/sync.nsk");
    EXPECT_EQ(folder.Path + "/sync.nsk.grid", file);
    TBeatGrid grid, read;
    std::string error;
    EXPECT_FALSE(TBeatGrid::Load(file, read, error));
    EXPECT_EQ("", error); // not there: no grid, nothing wrong
    grid.Bpm = 124.75;
    grid.Phase = 12.5;
    ASSERT_TRUE(grid.Save(file, error)) << error;
    ASSERT_TRUE(TBeatGrid::Load(file, read, error)) << error;
    EXPECT_EQ(124.75, read.Bpm);
    EXPECT_EQ(12.5, read.Phase);

    const struct {
        const char* Text;
        const char* Error;
    } bad[] = {{"bpm fast\n", "\"bpm\" needs a number"},
               {"bpm 120\nswing 3\n", "unknown setting \"swing\""},
               {"phase 3\n", "no \"bpm\" above 0"}};
    for (const auto& c : bad) {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // Load opens the file.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.Text;
        EXPECT_FALSE(TBeatGrid::Load(file, read, error));
        EXPECT_NE(error.find(c.Error), std::string::npos) << error;
    }
}

} // namespace
