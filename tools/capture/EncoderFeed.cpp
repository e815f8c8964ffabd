// The capture's frame ring between the renderer and the encoder's pipe.
#include "tools/capture/EncoderFeed.h"

#include "platform/ChildProcess.h"

#include <chrono>

TEncoderFeed::TEncoderFeed(TChildProcess& encoder, int input, size_t frameBytes, int slots)
    : Encoder(encoder), Input(input), Slots(size_t(slots < 2 ? 2 : slots), std::vector<uint8_t>(frameBytes)) {
    Writer = std::thread([this] { WriteLoop(); });
}

TEncoderFeed::~TEncoderFeed() {
    Finish();
}

uint8_t* TEncoderFeed::Acquire() {
    std::unique_lock<std::mutex> hold(Lock);
    // The slot after the queued ones is free once it is neither queued nor being written.
    if (Queued == Slots.size()) {
        const auto start = std::chrono::steady_clock::now();
        Changed.wait(hold, [this] { return Queued < Slots.size(); });
        WaitSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    return Slots[(First + Queued) % Slots.size()].data();
}

bool TEncoderFeed::Submit() {
    {
        std::lock_guard<std::mutex> hold(Lock);
        if (Failed) return false;
        ++Queued;
    }
    Changed.notify_all();
    return true;
}

bool TEncoderFeed::Finish() {
    {
        std::lock_guard<std::mutex> hold(Lock);
        Stopping = true;
    }
    Changed.notify_all();
    if (Writer.joinable()) Writer.join();
    return !Failed;
}

void TEncoderFeed::WriteLoop() {
    std::unique_lock<std::mutex> hold(Lock);
    for (;;) {
        Changed.wait(hold, [this] { return Queued > 0 || Stopping; });
        if (Queued == 0) return; // stopping, and everything is written
        std::vector<uint8_t>& slot = Slots[First];
        const bool failed = Failed;
        hold.unlock();
        // After a failed write the rest is dropped, but still taken, so the renderer never waits for it.
        const bool ok = failed || Encoder.Write(Input, slot.data(), slot.size());
        hold.lock();
        if (!ok) Failed = true;
        First = (First + 1) % Slots.size();
        --Queued;
        Changed.notify_all();
    }
}
