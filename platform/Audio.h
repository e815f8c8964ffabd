// Music playback: an MP3 decoded to 44100 Hz stereo 16-bit PCM and played through the audio device.
//
// Words used here:
//   sample    one 16-bit value of one channel
//   frame     an audio frame: one sample per channel, played at the same instant (4 bytes)
//   position  a byte count into the decoded stream (176400 bytes per second), never a frame count
//   audible   what leaves the speaker now, as opposed to what has been handed to the device
#pragma once

#include "platform/AudioFormat.h"

#include <cstdint>
#include <memory>
#include <string>

// What the demo's clock and driver ask of a music stream.
class TMusicStream {
public:
    virtual ~TMusicStream() = default;
    // Byte length of the decoded stream; 0xFFFFFFFF when there is no playable music.
    virtual uint32_t GetLength() const = 0;
    // Byte position of what is audible now; 0xFFFFFFFF when there is no playable music.
    virtual uint32_t GetPosition() const = 0;
    virtual void SetPosition(uint32_t bytePosition) = 0;
    virtual void Play() = 0;
    // Holds the music where it is audible now and lets it go on from there, each with a short fade so that
    // nothing clicks. While held, the position stands still at what was last heard. Streams without
    // music ignore both.
    virtual void Pause() {}
    virtual void Resume() {}
};

constexpr uint32_t kInvalidPosition = 0xFFFFFFFFu;

// The whole music decoded into memory, 44100 Hz stereo interleaved 16-bit, resampled where the file
// has another rate or channel count. Decoding runs on a worker thread: frames become available from the
// start of the music onwards, far faster than they are played.
class TDecodedMusic {
public:
    // Opens and scans the file; on failure IsValid() is false and GetError() names the reason.
    explicit TDecodedMusic(const std::string& fileName);
    ~TDecodedMusic();
    TDecodedMusic(const TDecodedMusic&) = delete;
    TDecodedMusic& operator=(const TDecodedMusic&) = delete;

    bool IsValid() const;
    const std::string& GetError() const;
    // Frames of the decoded stream: exact once decoding has finished, the scanned length before.
    uint64_t GetFrameCount() const;
    // Frames decoded so far (grows while the worker runs; safe from any thread).
    uint64_t GetDecodedFrames() const;
    bool IsFinished() const;
    void WaitUntilDecoded() const;
    // Interleaved samples, GetFrameCount() * 2 of them; only the first GetDecodedFrames() are filled.
    const int16_t* GetSamples() const;

    struct Impl;

private:
    std::unique_ptr<Impl> Self;
};

// The audio library: one output device and the streams played on it.
namespace AudioDevice {
// Opens the default output device at 44100 Hz stereo 16-bit. With no device it falls back to a silent
// output that advances in real time, with one warning line on stderr. Returns false only for the
// silent fallback.
bool Initialize();
void Start();
// Volume of all output, 0..100; 0 silences every stream.
void SetGlobalVolume(int volume);
void Stop();
void Free();
// Creates a stream on the named MP3 file; a missing or undecodable file gives a stream without music
// (positions and length 0xFFFFFFFF) and a line on stderr naming the file and the reason.
std::unique_ptr<TMusicStream> CreateStreamFile(const std::string& fileName);
} // namespace AudioDevice
