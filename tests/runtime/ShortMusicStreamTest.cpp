// Music that ends before the show: the position runs on past the music's end at real time, silently, to the
// end mark, and the run says once that the music ended early and when.
#include "runtime/ShortMusicStream.h"

#include "contract/DemoFacts.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

constexpr uint32_t kMusicEnd = 10 * kMusicBytesPerSecond; // ten seconds of music

// Music whose position the test sets; it stops at its end, as a played stream does.
struct TFakeMusic : TMusicStream {
    uint32_t Position = 0;
    uint32_t GetLength() const override { return kMusicEnd; }
    uint32_t GetPosition() const override { return Position; }
    void SetPosition(uint32_t position) override { Position = std::min(position, kMusicEnd); }
    void Play() override { Position = 0; }
};

struct TTestStream : TShortMusicStream {
    explicit TTestStream(std::unique_ptr<TFakeMusic> music) : TShortMusicStream(std::move(music)) {}
    double ReadSeconds() const override { return Seconds; }
    double Seconds = 100.0;
};

} // namespace

TEST(ShortMusicStream, RunsOnPastTheMusicsEndToTheEndMarkAndSaysSoOnce) {
    auto owned = std::make_unique<TFakeMusic>();
    TFakeMusic& music = *owned;
    TTestStream stream(std::move(owned));
    EXPECT_EQ(stream.GetLength(), kEndMark);
    stream.Play();
    music.Position = kMusicEnd / 2;
    EXPECT_EQ(stream.GetPosition(), kMusicEnd / 2) << "the music's own position while it lasts";

    testing::internal::CaptureStderr();
    music.Position = kMusicEnd;
    EXPECT_EQ(stream.GetPosition(), kMusicEnd);
    stream.Seconds += 2.5;
    EXPECT_EQ(stream.GetPosition(), kMusicEnd + 2.5 * kMusicBytesPerSecond) << "on at real time";
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "audio: the music ends early, at 10.00 s (the file may be cut off); the show goes on silently on "
              "its own clock to its end at 123.61 s\n");

    // A pause holds it; a seek into the music hands back to the music, one past its end runs on from there.
    stream.Pause();
    stream.Seconds += 30.0;
    EXPECT_EQ(stream.GetPosition(), kMusicEnd + 2.5 * kMusicBytesPerSecond);
    stream.Resume();
    stream.Seconds += 1.0;
    EXPECT_EQ(stream.GetPosition(), kMusicEnd + 3.5 * kMusicBytesPerSecond);
    stream.SetPosition(kMusicEnd / 4);
    EXPECT_EQ(stream.GetPosition(), kMusicEnd / 4);
    stream.SetPosition(kEndMark - 100);
    EXPECT_EQ(music.Position, kMusicEnd);
    stream.Seconds += 1.0;
    EXPECT_EQ(stream.GetPosition(), kEndMark - 100 + kMusicBytesPerSecond);
    testing::internal::CaptureStderr();
    stream.SetPosition(0);
    music.Position = kMusicEnd;
    stream.GetPosition();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "said once";
}
