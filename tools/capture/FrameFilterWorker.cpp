// The capture's filter thread.
#include "tools/capture/FrameFilterWorker.h"

#include <cstring>

// Runs one long-lived thread that filters frames one at a time. Start stores the frame's
// parameters and sets Busy under Lock; Loop wakes, fills Rgb with the lock released, then clears
// Busy, which is what Wait sleeps on.
TFrameFilterWorker::TFrameFilterWorker() {
    Thread = std::thread([this] { Loop(); });
}

TFrameFilterWorker::~TFrameFilterWorker() {
    {
        std::lock_guard<std::mutex> hold(Lock);
        Stopping = true;
    }
    Changed.notify_all();
    Thread.join();
}

void TFrameFilterWorker::Start(const TCaptureSize& size, const uint8_t* readBack,
                               const TReadBackLayout& layout, uint8_t* rgb) {
    {
        std::lock_guard<std::mutex> hold(Lock);
        Size = size, ReadBack = readBack, Layout = layout, Rgb = rgb;
        Busy = true;
    }
    Changed.notify_all();
}

void TFrameFilterWorker::Wait() {
    std::unique_lock<std::mutex> hold(Lock);
    Changed.wait(hold, [this] { return !Busy; });
}

void TFrameFilterWorker::Loop() {
    std::unique_lock<std::mutex> hold(Lock);
    for (;;) {
        Changed.wait(hold, [this] { return Busy || Stopping; });
        // Busy is looked at before stopping counts, so a frame started just before destruction is
        // still filtered, and its buffers must live until the destructor's join returns.
        if (!Busy) return; // stopping, nothing under way
        hold.unlock();
        // Only this thread touches the frame until Busy is cleared: Start waits for that.
        if (ReadBack) {
            FilterFrame(Size, ReadBack, Layout, Rgb);
        } else {
            std::memset(Rgb, 0, Size.GetFrameBytes());
        }
        hold.lock();
        Busy = false;
        Changed.notify_all();
    }
}
