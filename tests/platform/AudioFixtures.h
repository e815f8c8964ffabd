// Test signals and MP3 files encoded from them with lame, for the audio tests.
#pragma once

#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace audio_fixtures {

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

class TempDir : public TScratchFolder {
public:
    TempDir() : TScratchFolder("vellum-audio") {}
};

std::string Encode(const TempDir& dir, const std::string& name, const std::vector<int16_t>& samples, int rate,
                   int channels) {
    const std::string raw = dir.Path + "/" + name + ".raw";
    const std::string mp3 = dir.Path + "/" + name + ".mp3";
    std::ofstream(raw, std::ios::binary)
        .write(reinterpret_cast<const char*>(samples.data()),
               static_cast<std::streamsize>(samples.size() * 2));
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
            score += double(decoded[(size_t(i)) * 2]) * source[s] +
                     double(decoded[size_t(i) * 2 + 1]) * source[s + 1];
        }
        if (score > bestScore) {
            bestScore = score;
            best = lag;
        }
    }
    return best;
}

const int kMp3Frame = 1152;

} // namespace audio_fixtures

using namespace audio_fixtures;
