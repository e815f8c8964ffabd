// The drawing half of one frame-loop pass: the due signals and the paints of the parts active at a time.
#pragma once

#include <vector>

class TSyncDemo;
class TPartRegistry;
class TDemoPartClass;

// Shared by the demo's loop and the capture tool. Script parts are bound to the registered parts once, when
// the pass is made; the script and the registry must outlive it.
class TFramePass {
public:
    TFramePass(const TSyncDemo& demo, const TPartRegistry& registry);

    // For each script part in script order that is active at `time` and registered: deliver the due dots of
    // each channel it listens to as Signal(first value), then PaintFrame; only the first part painted gets
    // first = true. Every dot is delivered once as time moves forward over it: a frame takes the dots of
    // (previous frame's time, time], the first frame those of [time - frameDelta, time]; a frame whose time
    // did not advance takes none. A channel number outside the script's channels raises the list index
    // error when its part is first active.
    void Run(double time, float frameDelta);
    // The next Run is a first frame again (after the clock was reset or moved without playing through).
    void Reset() { First = true; }

private:
    const TSyncDemo& Demo;
    std::vector<TDemoPartClass*> Bound; // per script part; nullptr for a name that is not registered
    bool First = true;
    double PreviousTime = 0.0; // kept exactly: a single-precision frame delta does not give it back
};
