// The generated music decoded as the demo hears it: format and length, silence after the demo cuts the
// sound, mastering levels, the score's sections and the kicks on the score's grid.
#include "tests/content/ContentFiles.h"
#include "tools/gen/Mastering.h"
#include "tools/gen/Score.h"

#include <gtest/gtest.h>
#include <mpg123.h>

#include <cmath>

namespace {

struct TDecoded {
    long Rate = 0;
    int Channels = 0;
    std::vector<float> L, R;
};

const TDecoded& Music() {
    static const TDecoded decoded = [] {
        TDecoded d;
        mpg123_init();
        int err = MPG123_OK;
        mpg123_handle* mh = mpg123_new(nullptr, &err);
        if (!mh) return d;
        mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_GAPLESS, 0);
        const std::string path = RunDir() + "/Mona Vesper - Paper Kite - CD Version.mp3";
        int encoding = 0;
        if (mpg123_open(mh, path.c_str()) == MPG123_OK &&
            mpg123_getformat(mh, &d.Rate, &d.Channels, &encoding) == MPG123_OK) {
            // Keep the file's own rate and channels: the test must see them, not a converted stream.
            mpg123_format_none(mh);
            mpg123_format(mh, d.Rate, d.Channels, MPG123_ENC_SIGNED_16);
            std::vector<unsigned char> buf(65536);
            size_t got = 0;
            int rc;
            while ((rc = mpg123_read(mh, buf.data(), buf.size(), &got)) == MPG123_OK ||
                   rc == MPG123_NEW_FORMAT || (rc == MPG123_DONE && got > 0)) {
                const int16_t* s = reinterpret_cast<const int16_t*>(buf.data());
                for (size_t i = 0; i + 1 < got / 2; i += 2) {
                    d.L.push_back(s[i] / 32768.0f);
                    d.R.push_back(s[i + 1] / 32768.0f);
                }
                if (rc == MPG123_DONE) break;
            }
            mpg123_close(mh);
        }
        mpg123_delete(mh);
        return d;
    }();
    return decoded;
}

double RmsDb(const TDecoded& d, double fromSeconds, double toSeconds) {
    const size_t from = static_cast<size_t>(fromSeconds * d.Rate);
    const size_t to = std::min(d.L.size(), static_cast<size_t>(toSeconds * d.Rate));
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += (d.L[i] * d.L[i] + d.R[i] * d.R[i]) / 2.0;
    return 10.0 * std::log10(sum / std::max<size_t>(1, to - from) + 1e-20);
}

TEST(MusicFile, DecodesToStereo44100RunningPastTheDemosEnd) {
    const TDecoded& d = Music();
    EXPECT_EQ(d.Rate, 44100);
    EXPECT_EQ(d.Channels, 2);
    EXPECT_GE(d.L.size(), static_cast<size_t>(124.0 * 44100));
}

TEST(MusicFile, IsMasteredAsReleasedMusicAndQuietWhenTheDemoCutsTheSound) {
    const TDecoded& d = Music();
    ASSERT_GT(d.L.size(), static_cast<size_t>(124.0 * 44100));
    TTrack track(d.L.size());
    track.L = d.L;
    track.R = d.R;
    EXPECT_NEAR(IntegratedLoudness(track, 44100.0), -14.0, 1.0);
    EXPECT_LE(TruePeakDb(track), -1.0);
    int clipped = 0;
    for (size_t i = 0; i < d.L.size(); ++i)
        if (std::fabs(d.L[i]) >= 0.999f || std::fabs(d.R[i]) >= 0.999f) ++clipped;
    EXPECT_EQ(clipped, 0);
    EXPECT_LT(RmsDb(d, Score::kSilencedAtSeconds, 124.0), -60.0);
}

// The arrangement follows the score: the drops carry the piece, the intro and the breakdown breathe.
TEST(MusicFile, SectionsRiseAndFallWithTheScore) {
    const TDecoded& d = Music();
    ASSERT_GT(d.L.size(), 0u);
    auto sectionDb = [&](Score::TSection s) {
        for (const Score::TSectionSpan& span : Score::kSections)
            if (span.Section == s)
                return RmsDb(d, Score::BarCs(span.FirstBar) / 100.0, Score::BarCs(span.EndBar) / 100.0);
        return -200.0;
    };
    using S = Score::TSection;
    const double drop1 = sectionDb(S::Drop1), drop2 = sectionDb(S::Drop2);
    EXPECT_GT(drop1, sectionDb(S::Intro) + 3.0);
    EXPECT_GT(drop1, sectionDb(S::Breakdown) + 3.0);
    EXPECT_GT(drop2, sectionDb(S::Breakdown) + 3.0);
    EXPECT_GT(drop1, sectionDb(S::Build));
    EXPECT_GT(sectionDb(S::Breakdown), -40.0) << "the breakdown is quieter, not silent";
}

// The script's signals are placed on the score's kicks, so the kicks must be where the score says: the low
// band jumps at each kick step, and the first kick starts within a few milliseconds of its step.
TEST(MusicFile, KicksLandOnTheScoresGrid) {
    const TDecoded& d = Music();
    ASSERT_GT(d.L.size(), 0u);
    std::vector<float> low(d.L.size());
    const float k = 1.0f - std::exp(-2.0f * static_cast<float>(M_PI) * 150.0f / 44100.0f);
    float state = 0.0f;
    for (size_t i = 0; i < d.L.size(); ++i) {
        state += k * (0.5f * (d.L[i] + d.R[i]) - state);
        low[i] = state;
    }
    auto energy = [&](size_t from, size_t len) {
        double sum = 0.0;
        for (size_t i = from; i < from + len && i < low.size(); ++i)
            sum += low[i] * low[i];
        return sum;
    };
    const size_t window = 44100 * 40 / 1000;
    int kicks = 0, clear = 0;
    for (int step = 0; step < Score::kSteps; ++step) {
        if (!Score::KickAt(step) || step >= Score::kFadeStartBar * Score::kStepsPerBar) continue;
        const size_t at = static_cast<size_t>(step) * Score::kSamplesPerStep;
        ++kicks;
        if (energy(at, window) > 2.0 * energy(at - window, window)) ++clear;
    }
    EXPECT_GT(kicks, 100);
    EXPECT_GE(clear, kicks * 9 / 10);
    // The first kick's attack: the moment within 20 ms of its step where the low band rises the most.
    int firstKick = 0;
    while (!Score::KickAt(firstKick))
        ++firstKick;
    const size_t expected = static_cast<size_t>(firstKick) * Score::kSamplesPerStep;
    const size_t reach = 44100 / 50, edge = 44100 / 200;
    size_t attack = expected;
    double rise = -1.0;
    for (size_t at = expected - reach; at <= expected + reach; ++at) {
        const double r = energy(at, edge) - energy(at - edge, edge);
        if (r > rise) {
            rise = r;
            attack = at;
        }
    }
    EXPECT_NEAR(static_cast<double>(attack), static_cast<double>(expected), 44100 * 0.004);
}

} // namespace
