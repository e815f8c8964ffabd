// One pass of the frame loop's drawing half: due signals and paints of the parts active at the given time.
#pragma once

class TSyncDemo;
class TPartRegistry;

// For each script part in script order that is active at `time` and registered: deliver every dot of each
// channel it listens to that lies in [time - frameDelta, time] as Signal(first value), then PaintFrame.
// Only the first part painted gets first = true. A channel number outside the script's channels raises
// the list index error (program-ending), as the demo has always done.
void DemoFramePass(const TSyncDemo& demo, const TPartRegistry& registry, double time, float frameDelta);
