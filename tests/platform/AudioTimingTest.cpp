// The playing position against wall time on SDL's dummy output. Runs alone: it measures real time.
#include "tests/platform/AudioFixtures.h"
#include "tests/platform/PositionReading.h"

#include "platform/Audio.h"
#include "platform/Environment.h"

#include <algorithm>
#include <chrono>
#include <thread>

using namespace position_reading;

TEST(MusicStream, DummyOutputAdvancesInRealTimeSmoothlyAndMonotonically) {
    TempDir dir;
    SetEnvironmentValue("SDL_AUDIODRIVER", "dummy");
    const std::string mp3 = Encode(dir, "tone", MakeTone(44100, 440.0, 6.0), 44100, 1);
    ASSERT_TRUE(AudioDevice::Initialize());
    auto stream = AudioDevice::CreateStreamFile(mp3);
    AudioDevice::Start();
    stream->Play();
    std::this_thread::sleep_for(std::chrono::milliseconds(200)); // past the start-up stretch
    const TReading first = Read(*stream);
    TReading previous = first;
    double worstExcess = 0; // bytes by which a step outran the wall time that can have passed during it
    while (previous.After - first.Before < std::chrono::milliseconds(2000)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const TReading now = Read(*stream);
        ASSERT_GE(now.Position, previous.Position) << "position moved backwards";
        const double allowed = Seconds(now.After - previous.Before) * 176400.0;
        worstExcess = std::max(worstExcess, (now.Position - previous.Position) - allowed);
        previous = now;
    }
    // No step is more than the time between the readings: a jump of any size shows up, however the
    // readings were delayed.
    EXPECT_LE(worstExcess, 8.0) << "bytes beyond wall time in one step";
    // Over two seconds the music runs at 176400 bytes a second within 1%, whichever bracket ends are taken.
    const double advanced = previous.Position - first.Position;
    EXPECT_GE(advanced / Seconds(previous.After - first.Before), 176400.0 - 1764.0);
    EXPECT_LE(advanced / Seconds(previous.Before - first.After), 176400.0 + 1764.0);
    AudioDevice::Free();
}
