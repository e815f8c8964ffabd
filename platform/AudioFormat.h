// The one format music is decoded to and played in. Here a "frame" is an audio frame: one sample for each
// channel, played at the same instant.
#pragma once

constexpr int kMusicRate = 44100;         // audio frames per second
constexpr int kMusicChannels = 2;         // stereo, interleaved
constexpr int kBytesPerSample = 2;        // signed 16-bit
constexpr int kBytesPerFrame = kMusicChannels * kBytesPerSample;
constexpr int kMusicBytesPerSecond = kMusicRate * kBytesPerFrame;
