// The playing position against wall time on SDL's dummy output. Runs alone: it measures real time.
#include "AudioFixtures.h"

#include "platform/Audio.h"

#include <chrono>
#include <thread>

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
