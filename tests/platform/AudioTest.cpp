// Music decoding and playback positions, checked against MP3 files encoded at test time from a known
// signal.
#include "platform/Audio.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Band-limited pseudo-random stereo signal: its autocorrelation has one sharp peak, so a correlation
// search finds exactly where a stretch of it came from.
std::vector<int16_t> MakeSignal(int rate, int channels, double seconds) {
    const size_t frames = static_cast<size_t>(rate * seconds);
    std::vector<int16_t> samples(frames * static_cast<size_t>(channels));
    uint32_t seed = 12345;
    double lowL = 0, lowR = 0;
    for (size_t i = 0; i < frames; ++i) {
        seed = seed * 1664525u + 1013904223u;
        double white = ((seed >> 8) & 0xFFFF) / 32768.0 - 1.0;
        lowL += 0.35 * (white - lowL); // gentle low-pass keeps the encoder faithful
        lowR += 0.2 * (-white - lowR);
        samples[i * channels] = static_cast<int16_t>(lowL * 12000);
        if (channels == 2) samples[i * channels + 1] = static_cast<int16_t>(lowR * 12000);
    }
    return samples;
}

std::vector<int16_t> MakeTone(int rate, double hz, double seconds) {
    std::vector<int16_t> samples(static_cast<size_t>(rate * seconds));
    for (size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<int16_t>(10000 * std::sin(2 * M_PI * hz * i / rate));
    }
    return samples;
}

class TempDir {
public:
    TempDir() {
        char pattern[] = "/tmp/vellum-audio-XXXXXX";
        Path = mkdtemp(pattern);
    }
    ~TempDir() { std::system(("rm -rf '" + Path + "'").c_str()); }
    std::string Path;
};

std::string Encode(const TempDir& dir, const std::string& name, const std::vector<int16_t>& samples, int rate,
                   int channels) {
    const std::string raw = dir.Path + "/" + name + ".raw";
    const std::string mp3 = dir.Path + "/" + name + ".mp3";
    std::ofstream(raw, std::ios::binary)
        .write(reinterpret_cast<const char*>(samples.data()), static_cast<std::streamsize>(samples.size() * 2));
    char rateText[16];
    std::snprintf(rateText, sizeof rateText, "%g", rate / 1000.0);
    const std::string command = std::string(LAME_EXECUTABLE) + " --quiet -r -s " + rateText +
                                " --bitwidth 16 --signed --little-endian -m " + (channels == 2 ? "s" : "m") +
                                " -b 256 --resample " + rateText + " '" + raw + "' '" + mp3 + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return mp3;
}

// Lag (in frames, within +-range) at which `decoded` starting at `at` best matches `source` at `at`.
int BestLag(const int16_t* decoded, const std::vector<int16_t>& source, size_t at, int range, int window) {
    int best = 0;
    double bestScore = -1e300;
    for (int lag = -range; lag <= range; ++lag) {
        double score = 0;
        for (int i = 0; i < window; ++i) {
            const size_t s = (at + static_cast<size_t>(i + lag)) * 2;
            score += double(decoded[(size_t(i)) * 2]) * source[s] + double(decoded[size_t(i) * 2 + 1]) * source[s + 1];
        }
        if (score > bestScore) {
            bestScore = score;
            best = lag;
        }
    }
    return best;
}

const int kMp3Frame = 1152;

} // namespace

TEST(DecodedMusic, LengthAndSamplesMatchTheSourceAt44100) {
    TempDir dir;
    const auto source = MakeSignal(44100, 2, 4.0);
    TDecodedMusic music(Encode(dir, "signal", source, 44100, 2));
    ASSERT_TRUE(music.IsValid()) << music.GetError();
    const int64_t sourceFrames = static_cast<int64_t>(source.size() / 2);
    EXPECT_NEAR(static_cast<double>(music.GetFrameCount()), static_cast<double>(sourceFrames), kMp3Frame);
    music.WaitUntilDecoded();
    EXPECT_NEAR(static_cast<double>(music.GetFrameCount()), static_cast<double>(sourceFrames), kMp3Frame);
    // Encoder delay and padding are trimmed: decoded frame N is source frame N everywhere in the file.
    for (size_t at : {2000u, 44100u, 100000u, 150000u}) {
        EXPECT_EQ(BestLag(music.GetSamples() + at * 2, source, at, 600, 2048), 0) << "at frame " << at;
    }
}

TEST(DecodedMusic, OtherRatesAndMonoBecome44100Stereo) {
    TempDir dir;
    struct Case {
        int rate;
        int channels;
    };
    for (Case c : {Case{48000, 2}, Case{48000, 1}, Case{44100, 1}}) {
        SCOPED_TRACE(std::to_string(c.rate) + " Hz, " + std::to_string(c.channels) + " channel(s)");
        std::vector<int16_t> tone = MakeTone(c.rate, 1000.0, 3.0);
        std::vector<int16_t> interleaved;
        for (int16_t s : tone) {
            for (int ch = 0; ch < c.channels; ++ch) interleaved.push_back(s);
        }
        TDecodedMusic music(Encode(dir, "tone" + std::to_string(c.rate) + std::to_string(c.channels),
                                   interleaved, c.rate, c.channels));
        ASSERT_TRUE(music.IsValid()) << music.GetError();
        music.WaitUntilDecoded();
        // Three seconds of music are three seconds of 44100 Hz positions.
        EXPECT_NEAR(static_cast<double>(music.GetFrameCount()), 3.0 * 44100, 1.5 * kMp3Frame);
        // The tone keeps its pitch (counted by rising zero crossings over two seconds) in both channels.
        const int16_t* s = music.GetSamples();
        int crossings = 0;
        for (size_t i = 22050; i < 22050 + 88200; ++i) {
            if (s[(i - 1) * 2] < 0 && s[i * 2] >= 0) ++crossings;
            EXPECT_NEAR(s[i * 2], s[i * 2 + 1], 2) << "channels differ at " << i;
            if (HasFailure()) break;
        }
        EXPECT_NEAR(crossings, 2000, 3);
    }
}

TEST(DecodedMusic, MissingAndUndecodableFilesAreInvalid) {
    TempDir dir;
    const std::string junk = dir.Path + "/junk.mp3";
    std::ofstream(junk) << "this is not an mp3 file at all";
    for (const std::string& name : {dir.Path + "/missing.mp3", junk}) {
        TDecodedMusic music(name);
        EXPECT_FALSE(music.IsValid()) << name;
        EXPECT_FALSE(music.GetError().empty());
    }
    auto stream = AudioDevice::CreateStreamFile(dir.Path + "/missing.mp3");
    EXPECT_EQ(stream->GetPosition(), kInvalidPosition);
    EXPECT_EQ(stream->GetLength(), kInvalidPosition);
}

TEST(MusicStream, SeekPlaysTheSamplesAtThatByte) {
    TempDir dir;
    const std::string output = dir.Path + "/out.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
    const auto source = MakeSignal(44100, 2, 4.0);
    const std::string mp3 = Encode(dir, "signal", source, 44100, 2);
    {
        ASSERT_TRUE(AudioDevice::Initialize());
        auto stream = AudioDevice::CreateStreamFile(mp3);
        const uint32_t seekFrame = 77777;
        stream->Play();
        stream->SetPosition(seekFrame * 4);
        EXPECT_EQ(stream->GetPosition(), seekFrame * 4); // the clock jumps at once
        AudioDevice::Start();
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        AudioDevice::Stop();
        AudioDevice::Free();
        std::ifstream in(output, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<int16_t> written(bytes.size() / 2);
        std::memcpy(written.data(), bytes.data(), written.size() * 2);
        // Skip silence handed out while the decoder was still starting.
        size_t first = 0;
        while (first + 1 < written.size() && written[first] == 0 && written[first + 1] == 0) first += 2;
        ASSERT_GT(written.size(), first + 4096 * 2);
        EXPECT_EQ(BestLag(written.data() + first, source, seekFrame, 600, 4096), 0);
    }
}

TEST(MusicStream, DummyOutputAdvancesInRealTimeSmoothlyAndMonotonically) {
    TempDir dir;
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const std::string mp3 = Encode(dir, "tone", MakeTone(44100, 440.0, 6.0), 44100, 1);
    ASSERT_TRUE(AudioDevice::Initialize());
    auto stream = AudioDevice::CreateStreamFile(mp3);
    AudioDevice::Start();
    stream->Play();
    using Clock = std::chrono::steady_clock;
    std::this_thread::sleep_for(std::chrono::milliseconds(200)); // past the start-up stretch
    const auto start = Clock::now();
    const uint32_t startPosition = stream->GetPosition();
    uint32_t previous = startPosition;
    auto previousTime = start;
    uint32_t worstPromptStep = 0; // largest step between reads that came within 1.5 ms of each other
    while (Clock::now() - start < std::chrono::milliseconds(2000)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const uint32_t position = stream->GetPosition();
        const auto now = Clock::now();
        ASSERT_GE(position, previous) << "position moved backwards";
        if (now - previousTime < std::chrono::microseconds(1500)) {
            worstPromptStep = std::max(worstPromptStep, position - previous);
        }
        previous = position;
        previousTime = now;
    }
    const double seconds = std::chrono::duration<double>(previousTime - start).count();
    const double rate = (previous - startPosition) / seconds;
    EXPECT_NEAR(rate, 176400.0, 1764.0);
    // Read every millisecond, the position moves in steps of at most 2 ms of music.
    EXPECT_LE(worstPromptStep, 2 * 176.4);
    AudioDevice::Free();
}
