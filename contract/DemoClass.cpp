// Base behaviour of demo parts: keep the context, the last signal and the time since the first paint.
#include "contract/DemoClass.h"

void TDemoPartClass::Init(TDemoContext& context) {
    Context = context;
    SharedContext = &context;
}

void TDemoPartClass::Signal(float value) {
    LastSignal = value;
}

void TDemoPartClass::PaintFrame(bool /*first*/, float /*frameDelta*/, double time) {
    if (StartTime == 0.0) StartTime = time;
    Elapsed = time - StartTime;
}
