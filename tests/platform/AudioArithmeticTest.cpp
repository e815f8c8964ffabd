// The shared audio arithmetic every backend relies on: where a played stream is audible, from what was last
// handed to the device, and the resampler that brings music of other formats to 44100 Hz stereo.
#include "platform/AudioFormat.h"
#include "platform/AudioPosition.h"
#include "platform/Resampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

TEST(AudioPosition, EstimatedFromWhenTheBufferWasHandedOver) {
    constexpr int64_t kAt = 1000000000;             // the buffer was handed over 1 s into the clock
    constexpr int64_t kTenMs = 10000000;            // 441 frames
    const TAudioAnchor anchor{10000, kAt, 0, 0, 1}; // the stream's frame just past the buffer: 10000
    const struct {
        const char* what;
        TAudioAnchor anchor;
        int64_t now;
        int64_t expected;
    } cases[] = {
        {"the buffer's first frame is heard after a buffer and the latency", anchor, kAt, 10000 - 2048},
        {"then the music plays on in real time", anchor, kAt + kTenMs, 10000 - 2048 + 441},
        {"but never past what was handed over, less the latency", anchor, kAt + 100 * kTenMs, 10000 - 1024},
        {"nor before the seek that started it", TAudioAnchor{10000, kAt, 9500, 0, 1}, kAt, 9500},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EstimatedAudibleFrame(c.anchor, c.now, 1024, 1024), c.expected) << c.what;
    }
}

TEST(AudioPosition, CountedByTheDeviceBehindWhatItWasHanded) {
    // 50000 frames handed to the device since it opened; this buffer ended at the stream's frame 10000, and
    // the seek in force started the stream at 2000.
    const TAudioAnchor anchor{10000, 1, 2000, 50000, 3};
    const struct {
        int64_t played, expected;
    } cases[] = {
        {50000, 10000}, // the device has played everything: the buffer's end is heard
        {49000, 9000},  // a thousand frames still queued in the device
        {30000, 2000},  // still playing what came before the seek: the seek's start
        {51000, 10000}, // a count past what was handed (a device that rounds up): the buffer's end
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CountedAudibleFrame(anchor, c.played), c.expected) << "played " << c.played;
    }
}

namespace {

// Frames of interleaved samples of `channels` channels.
std::vector<int16_t> Resample(long rate, int channels, const std::vector<int16_t>& samples, size_t piece) {
    TResampler resampler(rate, channels);
    std::vector<int16_t> out;
    const size_t frames = samples.size() / static_cast<size_t>(channels);
    for (size_t at = 0; at < frames; at += piece) {
        const size_t n = std::min(piece, frames - at);
        resampler.Put(samples.data() + at * static_cast<size_t>(channels), n, out);
    }
    resampler.Finish(out);
    return out;
}

std::vector<int16_t> Tone(long rate, int channels, double hz, double seconds) {
    std::vector<int16_t> samples;
    for (long i = 0; i < static_cast<long>(rate * seconds); ++i) {
        const auto value = static_cast<int16_t>(std::lround(10000 * std::sin(2 * M_PI * hz * i / rate)));
        for (int c = 0; c < channels; ++c)
            samples.push_back(c == 0 ? value : static_cast<int16_t>(-value));
    }
    return samples;
}

} // namespace

// The output is as long as the source in time, whatever the pieces the decoder hands over, and a tone comes
// out as the same tone at 44100 Hz.
TEST(Resampler, KeepsLengthAndPitchWhateverThePieces) {
    for (long rate : {8000L, 22050L, 32000L, 48000L, 96000L}) {
        for (int channels : {1, 2}) {
            SCOPED_TRACE(std::to_string(rate) + " Hz, " + std::to_string(channels) + " channel(s)");
            const std::vector<int16_t> source = Tone(rate, channels, 440.0, 0.5);
            const size_t sourceFrames = source.size() / static_cast<size_t>(channels);
            const std::vector<int16_t> whole = Resample(rate, channels, source, sourceFrames);
            const uint64_t expectedFrames = (sourceFrames * kMusicRate + rate - 1) / rate; // rounded up
            ASSERT_EQ(whole.size(), expectedFrames * 2);
            for (size_t piece : {size_t{1}, size_t{7}, size_t{1152}}) {
                EXPECT_TRUE(Resample(rate, channels, source, piece) == whole) << "in pieces of " << piece;
            }
            // The ideal 440 Hz at 44100 Hz, within a little of full scale: mono in both channels, stereo
            // keeping its channels apart.
            int worst = 0;
            // The ends, where the source has no neighbours, aside.
            for (size_t n = 441; n + 441 < expectedFrames; ++n) {
                const double ideal = 10000 * std::sin(2 * M_PI * 440.0 * static_cast<double>(n) / kMusicRate);
                worst = std::max(worst, static_cast<int>(std::lround(std::fabs(whole[2 * n] - ideal))));
                const double right = channels == 1 ? ideal : -ideal;
                worst = std::max(worst, static_cast<int>(std::lround(std::fabs(whole[2 * n + 1] - right))));
            }
            EXPECT_LE(worst, 10) << "worst difference from the ideal tone";
        }
    }
}

TEST(Resampler, At44100ItOnlyMakesMonoStereo) {
    const std::vector<int16_t> source = {0, 1, -2, 300, -32768, 32767, 5};
    const std::vector<int16_t> out = Resample(kMusicRate, 1, source, 3);
    ASSERT_EQ(out.size(), source.size() * 2);
    for (size_t i = 0; i < source.size(); ++i) {
        EXPECT_EQ(out[2 * i], source[i]);
        EXPECT_EQ(out[2 * i + 1], source[i]);
    }
}
