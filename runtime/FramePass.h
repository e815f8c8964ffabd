// The drawing half of one frame-loop pass: the due signals and the paints of the parts active at a time.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

class TSyncDemo;
class TPartRegistry;
class TDemoPartClass;

// What an edit session follows of a pass; the demo's normal run has none.
class TFramePassObserver {
public:
    virtual ~TFramePassObserver() = default;
    // Script part `part` was sent `value` from the dot at `dotTime`.
    virtual void SignalDelivered(int part, float value, double dotTime) = 0;
    // Script part `part` listens to a channel number the script does not have. True skips that channel;
    // false lets the list index error end the program, as without an observer.
    virtual bool ChannelOutOfRange(int part, int32_t number) = 0;
};

// Shared by the demo's loop and the capture tool. Script parts are bound to the registered parts once, when
// the pass is made; the script and the registry must outlive it.
class TFramePass {
public:
    TFramePass(const TSyncDemo& demo, const TPartRegistry& registry);

    // For each script part in script order that is active at `time` and registered: deliver the due dots of
    // each channel it listens to as Signal(first value), then PaintFrame; only the first part painted gets
    // first = true. Every dot is delivered once to each part that runs while time moves forward over it: a
    // part that ran in the previous frame takes the dots of (previous frame's time, time]; one that did not
    // (its window opens, or the pass is new or reset) those of [previous frame's time, time], so that a dot
    // at the time its window opens, which no frame could deliver to it, still arrives. The first frame's
    // previous time is time - frameDelta. A frame whose time did not advance takes none (and after one that
    // went back, the next takes its time too). A channel number outside the script's channels raises the
    // list index error when its part is first active. Returns the number of parts that painted.
    int Run(double time, float frameDelta);
    // The next Run is a first frame again (after the clock was reset or moved without playing through).
    void Reset() { First = true; }
    // Not owned; nullptr for none.
    void SetObserver(TFramePassObserver* observer) { Observer = observer; }
    // Only the script parts flagged here take signals and paint; the others still use up the first paint
    // where they would have painted, so that the parts run see the frames a full pass gives them. Empty for
    // all.
    void RunOnly(std::vector<uint8_t> parts) { Only = std::move(parts); }
    // Goes on where `before` (a pass over a script with the same parts) stopped: the next Run is not a first
    // frame, and the parts that took the dots up to its last time have taken them here too. The parts that
    // `caughtUp` ran (RunOnly) are where it left them instead.
    void ContinueFrom(const TFramePass& before, const TFramePass& caughtUp);

private:
    const TSyncDemo& Demo;
    std::vector<TDemoPartClass*> Bound; // per script part; nullptr for a name that is not registered
    std::vector<uint8_t> Taken;         // per script part: it ran and took the dots up to PreviousTime
    std::vector<uint8_t> Only;          // per script part: it runs; empty for all
    TFramePassObserver* Observer = nullptr;
    bool First = true;
    double PreviousTime = 0.0; // kept exactly: a single-precision frame delta does not give it back
};
