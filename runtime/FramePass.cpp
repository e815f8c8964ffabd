// The frame pass shared by the demo's loop and the capture tool.
#include "runtime/FramePass.h"

#include "contract/PartRegistry.h"
#include "platform/DemoError.h"
#include "sync/SyncModel.h"

#include <cmath>
#include <cstdint>

TFramePass::TFramePass(const TSyncDemo& demo, const TPartRegistry& registry) : Demo(demo) {
    Bound.reserve(demo.Parts.size());
    for (const TPart& part : demo.Parts)
        Bound.push_back(registry.Find(part.Name));
    Taken.assign(demo.Parts.size(), 0);
}

void TFramePass::ContinueFrom(const TFramePass& before, const TFramePass& caughtUp) {
    First = before.First;
    PreviousTime = before.PreviousTime;
    for (size_t i = 0; i < Taken.size(); ++i) {
        const bool ran = i < caughtUp.Only.size() && caughtUp.Only[i];
        const TFramePass& from = ran ? caughtUp : before;
        Taken[i] = i < from.Taken.size() ? from.Taken[i] : 0;
    }
}

int TFramePass::Run(double time, float frameDelta) {
    // The lower ends of the event window. A part that took the dots up to the previous frame's time starts
    // just above it; any other part (its window just opened, the pass is new or reset, or the clock went
    // back) takes that time too, as the first frame takes time - frameDelta. A frame that did not move
    // forward delivers nothing.
    double fromTaken = INFINITY, fromOthers = INFINITY;
    if (First) {
        fromTaken = fromOthers = time - static_cast<double>(frameDelta);
    } else if (time > PreviousTime) {
        fromTaken = std::nextafter(PreviousTime, INFINITY);
        fromOthers = PreviousTime;
    }
    const bool forward = First || time > PreviousTime;
    // At the same time the same parts run and the same dots are due: who has taken them stays as it was.
    const bool stood = !First && time == PreviousTime;
    First = false;
    PreviousTime = time;

    bool firstPaint = true;
    int painted = 0;
    const int partCount = static_cast<int>(Demo.Parts.size());
    for (int i = 0; i < partCount; ++i) {
        uint8_t& taken = Taken[static_cast<size_t>(i)];
        const double from = taken ? fromTaken : fromOthers;
        if (!stood) taken = 0;
        if (!Demo.IsPartActive(i, time)) continue;
        TDemoPartClass* part = Bound[static_cast<size_t>(i)];
        if (!part) continue; // unregistered: no signals, no paint, first paint not used up
        if (!Only.empty() && !Only[static_cast<size_t>(i)]) {
            firstPaint = false;
            continue;
        }
        const TPart& scriptPart = Demo.Parts[static_cast<size_t>(i)];
        for (int32_t slot = 0; slot < scriptPart.ChannelCount; ++slot) {
            const int32_t number = scriptPart.GetChannelNumber(slot);
            // In 64 bits: the lowest 32-bit number has no predecessor there.
            const int64_t channel = int64_t{number} - 1;
            if (channel < 0 || channel >= static_cast<int64_t>(Demo.Channels.size())) {
                if (Observer && Observer->ChannelOutOfRange(i, number)) continue;
                throw EDemoError::ListIndexOutOfBounds(channel);
            }
            double windowStart = from;
            const TSyncDot* dot = nullptr;
            while (windowStart <= time && Demo.FindDot(static_cast<int>(channel), dot, windowStart, time)) {
                // A dot without values has nothing to send; the search still moves past it.
                if (dot->HasValues()) {
                    part->Signal(dot->FirstValue());
                    if (Observer) Observer->SignalDelivered(i, dot->FirstValue(), dot->Time);
                }
                // A ten-thousandth past the hit, so that of two dots at one time only the first in the script
                // arrives; dots are never that close on purpose (a centisecond is the script's grain).
                windowStart = dot->Time + 0.0001;
            }
        }
        part->PaintFrame(firstPaint, frameDelta, time);
        firstPaint = false;
        if (!stood) taken = forward;
        ++painted;
    }
    return painted;
}
