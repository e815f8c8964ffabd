// The fast-forward to a video's frame.
#include "tools/capture/VideoFastForward.h"

#include "runtime/FramePass.h"
#include "tools/capture/CaptureOptions.h"

namespace {
// As the steps of a fast-forward: the renderer gets the unseen frames' commands every few frames.
constexpr long kFramesPerFlush = 10;
} // namespace

void TVideoFastForward::RunToFrame(const TCaptureOptions& o, long frame, double limit) {
    RunTo(o.From, limit);
    if (frame <= 0) return;
    // The last frame before `frame` is drawn in full: a frame may paint over what the one before left.
    BeginReducedDrawing();
    for (long n = 0; n < frame - 1; ++n) {
        const double time = o.GetFrameTime(n);
        if (time > limit) break;
        Frames->Run(time, DeltaTo(time));
        Ran(time);
        if (n % kFramesPerFlush == kFramesPerFlush - 1) FlushReducedDrawing();
    }
    EndReducedDrawing();
    const double last = o.GetFrameTime(frame - 1);
    if (last <= limit) {
        Frames->Run(last, DeltaTo(last));
        Ran(last);
    }
}
