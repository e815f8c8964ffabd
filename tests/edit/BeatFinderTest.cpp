// The shipped music's tempo and phase, found by the beat tracker.
#include "edit/BeatFinder.h"
#include "contract/DemoFacts.h"
#include "platform/Audio.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Decodes the shipped music in full before handing its samples to FindBeats, then checks the tempo
// and phase of the grid it finds.
TEST(BeatFinder, TheShippedMusicIs125BpmWithBeatsOnMultiplesOf48Centiseconds) {
    TDecodedMusic music(RunDir() + "/" + kMusicFileName);
    ASSERT_TRUE(music.IsValid()) << music.GetError();
    music.WaitUntilDecoded();
    const TBeatTrack track = FindBeats(music.GetSamples(), music.GetDecodedFrames(), 44100);
    ASSERT_TRUE(track.Grid.IsSet());
    EXPECT_NEAR(125.0, track.Grid.Bpm, 0.05) << "tracker's own estimate " << track.TrackerBpm;
    // The remainder is signed and taken from the nearest multiple, so a phase of 47.5 gives -0.5
    // and passes.
    const double offBeat = std::remainder(track.Grid.Phase, 48.0);
    EXPECT_LE(std::fabs(offBeat), 1.0) << "phase " << track.Grid.Phase << " cs";
}

} // namespace
