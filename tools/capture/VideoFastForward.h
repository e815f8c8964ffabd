// Brings the parts to a video's frame as a single run of the whole video reaches it: the straight 60 fps
// steps up to the video's start, then the video's own frames before it, unseen. A segment that starts
// there then draws the frames the whole run draws, byte for byte, at any frame rate.
#pragma once

#include "runtime/FastForward.h"

struct TCaptureOptions;

class TVideoFastForward : public TFastForward {
public:
    explicit TVideoFastForward(TFramePass& pass) : TFastForward(pass), Frames(&pass) {}
    // Plays through to just before video frame `frame` of `o` (the frames before it, unseen but the last).
    void RunToFrame(const TCaptureOptions& o, long frame, double limit);

private:
    TFramePass* Frames;
};
