// The demo clock on a music position the test sets, and on a counter the test sets.
#include "runtime/Timing.h"

#include "platform/Audio.h"
#include "runtime/ClockMusicStream.h"
#include "runtime/DemoDriver.h"

#include <gtest/gtest.h>

namespace {
class TFakeStream : public TMusicStream {
public:
    uint32_t GetLength() const override { return 0; }
    uint32_t GetPosition() const override { return Positions.empty() ? Last : NextPosition(); }
    void SetPosition(uint32_t position) override { Last = position; }
    void Play() override {}

    // Successive position queries return these in turn, then the last one again.
    mutable std::vector<uint32_t> Positions;
    mutable uint32_t Last = 0;

private:
    uint32_t NextPosition() const {
        Last = Positions.front();
        Positions.erase(Positions.begin());
        return Last;
    }
};

class TCountedTiming : public TTiming {
public:
    int64_t Counter = 0;
    int64_t GetFrequency() const { return Frequency; }

protected:
    int64_t ReadCounter() override { return Counter; }
};
} // namespace

TEST(Timing, MusicSourceFollowsThePositionIncludingBackwardSeeks) {
    TFakeStream stream;
    TTiming clock;
    clock.SetStream(&stream);
    struct Step {
        std::vector<uint32_t> readings; // the two position queries of one step
        float delta;
        double time;
    };
    const Step steps[] = {
        {{176400, 176400}, 100.0f, 100.0}, // first step: the whole distance from 0
        {{178164, 178164}, 1.0f, 101.0},   // one centisecond of music
        {{1000000, 1000000}, 465.8934f, 1000000 / 1764.0},
        {{100000, 100000}, -510.204f, 56.689},     // backward seek: negative delta, time follows the music
        {{101764, 103528}, 1.0f, 103528 / 1764.0}, // the time comes from the second, later reading
    };
    for (const Step& step : steps) {
        stream.Positions = step.readings;
        clock.Update();
        EXPECT_NEAR(clock.GetFrameDelta(), step.delta, 0.001);
        EXPECT_NEAR(clock.GetTime(), step.time, 0.001);
    }
}

TEST(Timing, WarmUpAndResetGiveTimeZeroUntilTheNextStep) {
    TFakeStream stream;
    TTiming clock;
    clock.SetStream(&stream);
    stream.Last = 52920; // 30 ms into the music
    clock.Update();
    stream.Last = 52920 + 1764;
    clock.Update();
    clock.ResetTime();
    EXPECT_EQ(clock.GetTime(), 0.0);
    EXPECT_NEAR(clock.GetFrameDelta(), 1.0f, 1e-6);
    EXPECT_EQ(clock.GetTime(), 0.0);
    stream.Last += 3528;
    clock.Update();
    EXPECT_NEAR(clock.GetTime(), (52920 + 1764 + 3528) / 1764.0, 1e-9);
}

TEST(Timing, WithoutPlayableMusicThePositionCountsAsPastEveryMark) {
    TFakeStream stream;
    stream.Last = kInvalidPosition;
    TTiming clock;
    clock.SetStream(&stream);
    clock.Update();
    EXPECT_NEAR(clock.GetTime(), 4294967295.0 / 1764.0, 1e-6);
}

TEST(Timing, CounterSourceSumsTheDeltas) {
    TCountedTiming clock;
    clock.SetCounterMode(true);
    const int64_t perCentisecond = clock.GetFrequency() / 100;
    clock.Counter = 5000 * perCentisecond; // the first step takes the counter's whole reading
    clock.Update();
    EXPECT_NEAR(clock.GetFrameDelta(), 5000.0f, 1e-3);
    EXPECT_NEAR(clock.GetTime(), 5000.0, 1e-3);
    clock.ResetTime();
    clock.Counter += 2 * perCentisecond;
    clock.Update();
    clock.Counter += 3 * perCentisecond;
    clock.Update();
    EXPECT_NEAR(clock.GetFrameDelta(), 3.0f, 1e-5);
    EXPECT_NEAR(clock.GetTime(), 5.0, 1e-5);
}

TEST(Timing, WithoutMusicTheClockPlaysOnItsCounterAndSeeksLikeTheMusic) {
    TCountedTiming clock;
    clock.SetCounterMode(true);
    TClockMusicStream music(clock);
    const int64_t perCentisecond = clock.GetFrequency() / 100;
    clock.Update();
    clock.ResetTime();
    EXPECT_EQ(music.GetPosition(), 0u);
    EXPECT_EQ(music.GetLength(), kEndMark); // the seek bar spans the show

    clock.Counter += 100 * perCentisecond;
    clock.Update();
    EXPECT_EQ(music.GetPosition(), 176400u);

    // A seek forward to byte 1764000 (1000 cs), then 2 cs of play: the step spans the jump.
    music.SetPosition(1764000);
    clock.Counter += 2 * perCentisecond;
    clock.Update();
    EXPECT_NEAR(clock.GetTime(), 1002.0, 1e-3);
    EXPECT_NEAR(clock.GetFrameDelta(), 902.0f, 1e-3);
    // And back: a negative step, as the music's own backward seek gives.
    music.SetPosition(176400);
    clock.Counter += 1 * perCentisecond;
    clock.Update();
    EXPECT_NEAR(clock.GetTime(), 101.0, 1e-3);
    EXPECT_NEAR(clock.GetFrameDelta(), -901.0f, 1e-3);

    // Past the end mark, as the loop compares it.
    music.SetPosition(kEndMark + 1764);
    clock.Counter += 1;
    clock.Update();
    EXPECT_GT(music.GetPosition(), kEndMark);
}
