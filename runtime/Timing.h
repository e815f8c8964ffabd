// The demo clock: current time and frame delta in centiseconds, from the music position or a counter.
//
// Words used here:
//   time         demo time in centiseconds; the music's byte position / 1764 in music mode
//   frame        one picture of the demo, one pass of the frame loop (not an audio frame)
//   frame delta  centiseconds between the previous frame's time and this one's, single precision
//   counter      the high-resolution performance counter, the source when there is no music
#pragma once

#include "contract/DemoFacts.h"

#include <cstdint>

class TMusicStream;

class TTiming {
public:
    TTiming();
    virtual ~TTiming() = default;

    void SetCounterMode(bool flag) { UseCounter = flag; }
    void SetStream(TMusicStream* stream) { Stream = stream; }
    void ResetTime() { Time = 0.0; }
    void Update();
    // Counter source only (the music source follows the stream's own position): the next Update continues
    // from `time`, its frame delta spanning the jump as a seek of the music would.
    void Seek(double time) { PendingJump = time - Time; }
    bool IsCounterMode() const { return UseCounter; }

    virtual float GetFrameDelta() { return FrameDelta; }
    virtual double GetTime() { return Time; }


protected:
    // The counter source; tests replace it.
    virtual int64_t ReadCounter();

    bool UseCounter = false;
    int64_t LastSample = 0;
    int64_t Frequency = 0;
    float FrameDelta = 0.0f;
    double Time = 0.0;
    TMusicStream* Stream = nullptr;
    double PendingJump = 0.0;
};
