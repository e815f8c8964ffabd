// Feeds raw video frames to the encoder from a thread of its own, so the renderer waits only when the
// encoder has fallen a whole ring of frames behind.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

class TChildProcess;

class TEncoderFeed {
public:
    // The ring's `slots` buffers of `frameBytes` each are made here, once; frames go to input `input` of
    // `encoder`, in the order they were submitted.
    TEncoderFeed(TChildProcess& encoder, int input, size_t frameBytes, int slots);
    ~TEncoderFeed();
    TEncoderFeed(const TEncoderFeed&) = delete;
    TEncoderFeed& operator=(const TEncoderFeed&) = delete;

    // The next buffer to fill; waits while every buffer is still queued for the encoder.
    uint8_t* Acquire();
    // Queues the buffer of the last Acquire; false once a write to the encoder has failed (the frames after
    // that are dropped, so the caller can stop).
    bool Submit();
    // Waits until every queued frame is written and ends the thread; false when a write failed.
    bool Finish();
    // Time spent in Acquire waiting for a free buffer.
    double GetWaitSeconds() const { return WaitSeconds; }

private:
    void WriteLoop();

    TChildProcess& Encoder;
    const int Input;
    std::vector<std::vector<uint8_t>> Slots;
    std::mutex Lock;
    std::condition_variable Changed;
    size_t First = 0;  // oldest queued slot, the next the writer takes
    size_t Queued = 0; // slots submitted and not yet fully written (the writer's current one included)
    bool Stopping = false;
    bool Failed = false;
    double WaitSeconds = 0.0;
    std::thread Writer;
};
