// The Windows build's wave-out device, run under Wine. With a device that plays in real time (a PulseAudio
// null sink, started around the test by tools/with-null-sink.sh) the music's audible position must be the
// device's own count of played samples; with no device the music goes on silently on the clock.
#include "contract/DemoFacts.h"
#include "platform/Audio.h"
#include "platform/AudioFormat.h"
#include "platform/Backend.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int64_t kFiveMs = kMusicRate * 5 / 1000; // frames

// The stream's audible frame with the device's played frames read just before and just after it: the
// device's count moves in steps, so the instant the stream's answer stands for lies between the two.
struct TReading {
    int64_t DeviceBefore = 0;
    int64_t Stream = 0;
    int64_t DeviceAfter = 0;
    Clock::time_point Time;
};

TReading Read(const TMusicStream& stream) {
    TReading reading;
    reading.Time = Clock::now();
    reading.DeviceBefore = Backend::AudioDevicePlayedFrames();
    reading.Stream = stream.GetPosition() / kBytesPerFrame;
    reading.DeviceAfter = Backend::AudioDevicePlayedFrames();
    return reading;
}

// How far the stream's frame lies outside the device's bracket (0 inside it).
int64_t Distance(const TReading& r) {
    if (r.Stream < r.DeviceBefore) return r.DeviceBefore - r.Stream;
    if (r.Stream > r.DeviceAfter) return r.Stream - r.DeviceAfter;
    return 0;
}

double Seconds(Clock::duration span) {
    return std::chrono::duration<double>(span).count();
}

std::string MusicFile() {
    return RunDir() + "/" + kMusicFileName;
}

// Opens the device and sets the demo's music going on it from its first frame. The stream is played
// before the device starts and given time to decode its beginning, so the device's first buffer is the
// music's first: from then on the audible frame equals the device's played frames.
std::unique_ptr<TMusicStream> StartMusic() {
    if (!AudioDevice::Initialize()) return nullptr;
    auto stream = AudioDevice::CreateStreamFile(MusicFile());
    stream->Play();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    AudioDevice::Start();
    return stream;
}

// Every case closes the device, a failed one too.
class WaveOutDevice : public testing::Test {
protected:
    void TearDown() override { AudioDevice::Free(); }
};

} // namespace

TEST_F(WaveOutDevice, AudiblePositionIsTheDevicesPlayedCountForTenSeconds) {
    auto stream = StartMusic();
    ASSERT_TRUE(stream) << "no wave-out device: is PulseAudio running and PULSE_SERVER set?";
    ASSERT_NE(stream->GetLength(), kInvalidPosition) << MusicFile();
    const Clock::time_point start = Clock::now();
    TReading settled, previous; // settled: the first reading a second in, past the device's start-up
    bool isSettled = false;
    int64_t worst = 0;
    int readings = 0;
    while (Clock::now() - start < std::chrono::seconds(10)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const TReading r = Read(*stream);
        ++readings;
        if (!isSettled && r.Time - start >= std::chrono::seconds(1)) {
            settled = r;
            isSettled = true;
        }
        worst = std::max(worst, Distance(r));
        ASSERT_LE(Distance(r), kFiveMs)
            << "after " << Seconds(r.Time - start) << " s: stream at frame " << r.Stream
            << ", device between " << r.DeviceBefore << " and " << r.DeviceAfter;
        ASSERT_GE(r.Stream, previous.Stream) << "position moved backwards";
        previous = r;
    }
    // The count is in frames and the device plays in real time: a count in another unit (bytes, or the
    // samples of both channels) would run four or two times too fast, and a device the feeding thread lets
    // run dry falls behind. (A null sink starts late, so the first second is left out.)
    const double rate = (previous.DeviceAfter - settled.DeviceBefore) / Seconds(previous.Time - settled.Time);
    std::printf("%d readings over %.2f s, worst %lld frames (%.2f ms) from the device's count, which ran at "
                "%.0f frames a second\n",
                readings, Seconds(previous.Time - start), static_cast<long long>(worst),
                worst * 1000.0 / kMusicRate, rate);
    EXPECT_GT(rate, 0.9 * kMusicRate);
    EXPECT_LT(rate, 1.1 * kMusicRate);
}

TEST_F(WaveOutDevice, StopHoldsTheDeviceAndStartGoesOnInStep) {
    auto stream = StartMusic();
    ASSERT_TRUE(stream) << "no wave-out device: is PulseAudio running and PULSE_SERVER set?";
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    AudioDevice::Stop();
    // What the device had already taken plays out; after that nothing moves while stopped.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const TReading held = Read(*stream);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const TReading later = Read(*stream);
    EXPECT_EQ(later.DeviceAfter, held.DeviceAfter) << "the device played on while stopped";
    EXPECT_EQ(later.Stream, held.Stream);
    AudioDevice::Start();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const TReading resumed = Read(*stream);
    EXPECT_GT(resumed.DeviceAfter, held.DeviceAfter + kMusicRate / 4) << "the device did not start again";
    EXPECT_LE(Distance(resumed), kFiveMs) << "stream at " << resumed.Stream << ", device between "
                                          << resumed.DeviceBefore << " and " << resumed.DeviceAfter;
    // Closing gives back what the device still holds at once: no wait on a buffer that never returns.
    const Clock::time_point closing = Clock::now();
    AudioDevice::Free();
    EXPECT_LT(Seconds(Clock::now() - closing), 2.0);
}

// Run with no sound server: the silent path, one warning, and the music's clock still runs.
TEST_F(WaveOutDevice, WithoutADeviceTheMusicGoesOnSilentlyWithOneWarning) {
    testing::internal::CaptureStderr();
    const bool opened = AudioDevice::Initialize();
    const std::string warnings = testing::internal::GetCapturedStderr();
    ASSERT_FALSE(opened) << "a device opened: this case must run without a sound server";
    EXPECT_EQ(warnings.rfind("audio: no output device (", 0), 0u) << warnings;
    EXPECT_EQ(std::count(warnings.begin(), warnings.end(), '\n'), 1) << warnings;
    auto stream = AudioDevice::CreateStreamFile(MusicFile());
    AudioDevice::Start();
    stream->Play();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_GT(stream->GetPosition(), 0u);
}
