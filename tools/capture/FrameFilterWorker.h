// Turns a read-back frame into the output's RGB on a thread of its own, so that the renderer's thread can
// issue the next frame meanwhile: one frame at a time, handed over and waited for.
#pragma once

#include "tools/capture/CaptureSize.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

class TFrameFilterWorker {
public:
    TFrameFilterWorker();
    ~TFrameFilterWorker();
    TFrameFilterWorker(const TFrameFilterWorker&) = delete;
    TFrameFilterWorker& operator=(const TFrameFilterWorker&) = delete;

    // FilterFrame(size, readBack, layout, rgb) starts on the worker; every pointer stays valid until Wait.
    // Without a read-back (nullptr) the frame is black. One at a time: Wait before the next Start.
    void Start(const TCaptureSize& size, const uint8_t* readBack, const TReadBackLayout& layout,
               uint8_t* rgb);
    // Returns once the frame last started is filtered; at once when none is under way.
    void Wait();

private:
    void Loop();

    std::mutex Lock;
    std::condition_variable Changed;
    TCaptureSize Size;
    const uint8_t* ReadBack = nullptr;
    TReadBackLayout Layout;
    uint8_t* Rgb = nullptr;
    bool Busy = false; // a frame started and not yet filtered
    bool Stopping = false;
    std::thread Thread;
};
