// The music's position advances at real speed, on every platform: on the silent clock a run without a sound
// device plays on, and on a device that plays (a PulseAudio null sink started around the test by
// tools/with-null-sink.sh; under Wine the wave-out device's count, on Linux SDL's PulseAudio output). A clock
// read in the wrong unit runs many times too fast or too slow. Measures wall time, so it runs alone.
#include "contract/DemoFacts.h"
#include "platform/Audio.h"
#include "platform/AudioFormat.h"
#include "tests/platform/PositionReading.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

using namespace position_reading;

// The speeds (music seconds per wall second) that the readings allow at the least and at the most.
struct TSpeed {
    double Least = 0, Most = 0;
    bool Within(double tolerance) const { return Most >= 1 - tolerance && Least <= 1 + tolerance; }
};

TSpeed SpeedBetween(const TReading& first, const TReading& last) {
    const double music = static_cast<double>(int64_t{last.Position} - first.Position) / kMusicBytesPerSecond;
    return {music / Seconds(last.After - first.Before), music / Seconds(last.Before - first.After)};
}

// Plays the demo's music and measures the speed over three-second spans. A loaded machine can hold a real
// device's feeding thread up for a while (the device then falls behind, as it would for a listener), and an
// estimated device position moves by up to a buffer around the true one: the first of up to five spans
// within 2% passes. A clock in the wrong unit misses in every span.
void ExpectRealSpeed(TMusicStream& stream) {
    ASSERT_NE(stream.GetLength(), kInvalidPosition);
    // Past the start-up stretch: a null sink starts playing up to a second late.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    TReading first = Read(stream);
    std::string speeds;
    constexpr int kSpans = 5;
    for (int span = 0; span < kSpans; ++span) {
        std::this_thread::sleep_for(std::chrono::seconds(3));
        const TReading last = Read(stream);
        const TSpeed speed = SpeedBetween(first, last);
        char text[96];
        std::snprintf(text, sizeof text, "%s%.4f..%.4f", span ? ", " : "", speed.Least, speed.Most);
        speeds += text;
        if (speed.Within(0.02)) {
            std::printf("real speed within 2%%: %s\n", speeds.c_str());
            return;
        }
        first = last;
    }
    ADD_FAILURE() << "the music's clock ran at " << speeds << " times real speed in " << kSpans
                  << " spans of 3 seconds";
}

std::string MusicFile() {
    return std::string(std::getenv("VELLUM_RUN_DIR")) + "/" + kMusicFileName;
}

class MusicClock : public testing::Test {
protected:
    void TearDown() override { AudioDevice::Free(); }
};

} // namespace

// As after a device that would not open: the stream plays on the monotonic clock.
TEST_F(MusicClock, SilentClockRunsAtRealSpeed) {
    auto stream = AudioDevice::CreateStreamFile(MusicFile());
    AudioDevice::Start();
    stream->Play();
    ExpectRealSpeed(*stream);
}

TEST_F(MusicClock, DeviceClockRunsAtRealSpeed) {
    ASSERT_TRUE(AudioDevice::Initialize()) << "no sound device: is PulseAudio running and PULSE_SERVER set?";
    auto stream = AudioDevice::CreateStreamFile(MusicFile());
    stream->Play();
    AudioDevice::Start();
    ExpectRealSpeed(*stream);
}
