// Brings every part to a time by playing the frame pass through at the fixed steps of a straight 60 fps
// run, drawing next to nothing, so that state built up frame by frame (fades, decaying shakes, the
// plug-ins' own) is what it would be after playing to that time.
#pragma once

#include <cstdint>

class TFramePass;

// A straight run's frame times: the n-th at n * 100 / 60 centiseconds (as the capture's video mode
// computes them, so that the times compare equal).
constexpr double kFastForwardFps = 60.0;
inline double FastForwardStepTime(int64_t n) {
    return static_cast<double>(n) * 100.0 / kFastForwardFps;
}
// The last frame a straight run draws: its last step at or before `endMark`. Past the end mark the demo
// keeps that frame on screen.
double FastForwardLastStepTime(double endMark);

// Keeps where the parts are: the time the pass last ran at, or "fresh" (nothing run since the parts were
// made). The pass and the parts it drives must belong together and outlive this.
class TFastForward {
public:
    explicit TFastForward(TFramePass& pass) : Pass(&pass) {}
    virtual ~TFastForward() = default;

    // The parts are new (or the pass is new): the next step is a run's first, at time 0 with delta 0.
    void Restart(TFramePass& pass);
    // Runs the pass at every step time after the last time run (from 0 when fresh) and before `time`, each
    // with the delta since the step before, as a straight run at 60 fps would. Every step but the last
    // draws into a 1 x 1 corner; the last draws in full, since a frame may paint over what the frame
    // before it left. Nothing is presented. Steps at times above `limit` are not run.
    void RunTo(double time, double limit);
    // Runs the steps before `time` as RunTo does and then one at `time` itself, every one of them drawn
    // into the corner: the parts are then where parts that ran a frame at `time` are, and nothing shows.
    void CatchUp(double time);
    // Drives `pass` from now on, where the one before left off (it goes on from that pass's frames).
    void Follow(TFramePass& pass) { Pass = &pass; }
    // The frame delta of a frame at `time` that follows what the parts have seen.
    float DeltaTo(double time) const { return static_cast<float>(time - Previous); }
    // The caller ran the pass at `time` itself (a frame it draws and shows).
    void Ran(double time) {
        Previous = time;
        Fresh = false;
    }
    bool IsFresh() const { return Fresh; }
    double GetPrevious() const { return Previous; }
    // Steps run so far, for measurements.
    int64_t GetStepCount() const { return Steps; }

protected:
    // Drawing cut down to a 1 x 1 corner of the frame and back; tests without a GL context replace them.
    virtual void BeginReducedDrawing();
    virtual void EndReducedDrawing();
    // Hands the steps drawn so far to the renderer, every few steps.
    virtual void FlushReducedDrawing();

private:
    void Step(double time);

    TFramePass* Pass;
    double Previous = 0.0; // a run's first frame is at 0 with delta 0
    bool Fresh = true;
    int64_t Steps = 0;
    // Saved by BeginReducedDrawing.
    int Viewport[4] = {0, 0, 0, 0};
    int Scissor[4] = {0, 0, 0, 0};
    bool ScissorOn = false;
    bool DiscardOn = false;
};
