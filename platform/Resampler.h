// Music at another rate or channel count brought to the one playing format, 44100 Hz stereo, as it streams
// out of the decoder. Mono is heard in both channels; the rate is converted by cubic interpolation between
// the source frames (Catmull-Rom), which keeps the pitch exact and the length in step with the source.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class TResampler {
public:
    // channels: 1 or 2, interleaved; sourceRate in frames per second.
    TResampler(long sourceRate, int channels);

    // Appends to `stereo` (interleaved 44100 Hz) every output frame the input so far decides; the rest waits
    // for more input or Finish. The output does not depend on how the input is cut into pieces.
    void Put(const int16_t* samples, size_t frames, std::vector<int16_t>& stereo);
    // The input has ended: the output frames still owed, up to the source's own length.
    void Finish(std::vector<int16_t>& stereo);

private:
    void Emit(std::vector<int16_t>& stereo, bool final);
    float At(int64_t frame, int channel) const;

    long SourceRate;
    int Channels;
    std::vector<float> Pending; // stereo source frames from PendingStart on
    int64_t PendingStart = 0;
    int64_t SourceFrames = 0; // every source frame put so far
    uint64_t Output = 0;      // output frames made so far
};
