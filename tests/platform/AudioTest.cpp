// Music decoding and playback positions, checked against MP3 files encoded at test time from a known
// signal.
#include "platform/Audio.h"
#include "platform/Environment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "tests/platform/AudioFixtures.h"
#include "tests/support/FifoFile.h"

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
            for (int ch = 0; ch < c.channels; ++ch)
                interleaved.push_back(s);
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

// Each says why at once; nothing waits on a FIFO.
TEST(DecodedMusic, MissingUnreadableAndUndecodableFilesAreInvalid) {
    TempDir dir;
    const std::string junk = dir.Path + "/junk.mp3";
    std::ofstream(junk) << "this is not an mp3 file at all";
    const std::string empty = dir.Path + "/empty.mp3";
    std::ofstream{empty};
    TFifoFile fifo(dir.Path + "/fifo.mp3");
    ASSERT_TRUE(fifo.IsMade());
    const std::string loop = dir.Path + "/loop.mp3";
    ASSERT_EQ(symlink(loop.c_str(), loop.c_str()), 0);
    const struct {
        std::string name, error;
    } cases[] = {
        {dir.Path + "/missing.mp3", "no such file"},
        {dir.Path, "a directory, not a file"},
        {fifo.GetPath(), "not a regular file"},
        {loop, "too many levels of symbolic links"},
        {empty, "the file is empty"},
        {junk, "not an MPEG audio stream"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(fifo.ReturnsWithoutWaiting([&] {
            TDecodedMusic music(c.name);
            EXPECT_FALSE(music.IsValid());
            EXPECT_EQ(music.GetError(), c.error);
        })) << "waited on the FIFO";
    }
    auto stream = AudioDevice::CreateStreamFile(dir.Path + "/missing.mp3");
    EXPECT_EQ(stream->GetPosition(), kInvalidPosition);
    EXPECT_EQ(stream->GetLength(), kInvalidPosition);
}

TEST(MusicStream, SeekPlaysTheSamplesAtThatByte) {
    TempDir dir;
    const std::string output = dir.Path + "/out.raw";
    SetEnvironmentValue("SDL_AUDIODRIVER", "disk");
    SetEnvironmentValue("SDL_DISKAUDIOFILE", output);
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
        while (first + 1 < written.size() && written[first] == 0 && written[first + 1] == 0)
            first += 2;
        ASSERT_GT(written.size(), first + 4096 * 2);
        EXPECT_EQ(BestLag(written.data() + first, source, seekFrame, 600, 4096), 0);
    }
}

// A 4 s tone at 440 Hz playing through SDL's disk driver, whose file `output` then holds what the device was
// handed; nullptr when the device cannot be opened.
std::unique_ptr<TMusicStream> PlayToneToDisk(TempDir& dir, const std::string& output) {
    SetEnvironmentValue("SDL_AUDIODRIVER", "disk");
    SetEnvironmentValue("SDL_DISKAUDIOFILE", output);
    const std::string mp3 = Encode(dir, "tone", MakeTone(44100, 440.0, 4.0), 44100, 1);
    if (!AudioDevice::Initialize()) return nullptr;
    auto stream = AudioDevice::CreateStreamFile(mp3);
    stream->Play();
    AudioDevice::Start();
    return stream;
}

// Once all volumes are at 0 (the driver's silence mark) every sample the device is handed is zero; up to that
// point the music is heard. The disk driver's file is what the device was handed.
TEST(MusicStream, OutputIsAllZerosAfterTheVolumeGoesToZero) {
    TempDir dir;
    const std::string output = dir.Path + "/out.raw";
    auto stream = PlayToneToDisk(dir, output);
    ASSERT_NE(stream, nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const size_t mark = static_cast<size_t>(std::filesystem::file_size(output));
    AudioDevice::SetGlobalVolume(0);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    AudioDevice::Stop();
    AudioDevice::Free();
    AudioDevice::SetGlobalVolume(100);

    std::ifstream in(output, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // What the file showed at the mark may lag what was handed over by the writer's buffer, and one device
    // buffer may have been mixed before the volume changed: 16 KiB (about 90 ms) covers both.
    const size_t slack = 16384;
    ASSERT_GT(mark, slack);
    ASSERT_GT(bytes.size(), mark + slack + 8192) << "too little output after the mark to judge";
    size_t heard = 0;
    for (size_t i = mark - slack; i < mark; ++i)
        heard += bytes[i] != 0;
    EXPECT_GT(heard, slack / 2) << "the music was not heard before the mark";
    size_t firstNonZero = bytes.size();
    for (size_t i = mark + slack; i < bytes.size() && firstNonZero == bytes.size(); ++i)
        if (bytes[i] != 0) firstNonZero = i;
    EXPECT_EQ(firstNonZero, bytes.size()) << "sound " << (firstNonZero - mark) << " bytes after the mark of "
                                          << mark << " (file " << bytes.size() << " bytes)";
}

// A pause holds the position at what was heard and fades the sound out; the resume goes on from that very
// position and fades back in. Neither clicks: on a 440 Hz tone no two neighbouring samples the device is
// handed lie further apart than the tone's own steepest step allows.
TEST(MusicStream, PauseHoldsThePositionAndResumeGoesOnWithoutAClick) {
    TempDir dir;
    const std::string output = dir.Path + "/out.raw";
    auto stream = PlayToneToDisk(dir, output);
    ASSERT_NE(stream, nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    stream->Pause();
    const uint32_t held = stream->GetPosition();
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_EQ(stream->GetPosition(), held) << "the position moved while paused";
    stream->Pause(); // a second pause changes nothing
    EXPECT_EQ(stream->GetPosition(), held);
    stream->Resume();
    EXPECT_EQ(stream->GetPosition(), held) << "the resume does not jump";
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    const uint32_t later = stream->GetPosition();
    AudioDevice::Stop();
    AudioDevice::Free();
    // Only the played time counts: about 0.4 s past the held position, not 0.8 s.
    const double played = (later - held) / 176400.0;
    EXPECT_GT(played, 0.2);
    EXPECT_LT(played, 0.6);

    std::ifstream in(output, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> written(bytes.size() / 2);
    std::memcpy(written.data(), bytes.data(), written.size() * 2);
    // 10000 * 2 * pi * 440 / 44100 is about 630 per sample; coding noise adds a little.
    int steepest = 0;
    size_t longestSilence = 0, silence = 0;
    for (size_t i = 2; i < written.size(); i += 2) {
        steepest = std::max(steepest, std::abs(written[i] - written[i - 2]));
        silence = written[i] == 0 ? silence + 1 : 0;
        longestSilence = std::max(longestSilence, silence);
    }
    EXPECT_LT(steepest, 1000);
    EXPECT_GT(longestSilence, 44100u / 4) << "no silence while paused";
}
