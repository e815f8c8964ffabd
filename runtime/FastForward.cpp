// Fast-forward: the frame pass at a straight run's 60 fps steps, with drawing cut down to one pixel.
#include "runtime/FastForward.h"

#include "platform/OpenGL.h"
#include "runtime/FramePass.h"

#include <cmath>

namespace {

// Nothing is presented while playing through, so the renderer would hold every step's commands (and the
// memory they take) until the end: a long fast-forward raised the program's size for good. A flush is not
// enough on a window: there Mesa's llvmpipe kept queuing, and each edit-mode reload left the heap up to 75 MB
// larger until it settled about 100 MB up; waiting for the work costs nothing measurable.
constexpr int64_t kStepsPerFlush = 10;

// The first step index whose time is above `time`.
int64_t FirstStepAfter(double time) {
    int64_t n = static_cast<int64_t>(std::floor(time * kFastForwardFps / 100.0)) + 1;
    if (n < 0) n = 0;
    // The division rounds; settle on the exact comparison.
    while (n > 0 && FastForwardStepTime(n - 1) > time)
        --n;
    while (FastForwardStepTime(n) <= time)
        ++n;
    return n;
}

} // namespace

double FastForwardLastStepTime(double endMark) {
    return FastForwardStepTime(FirstStepAfter(endMark) - 1);
}

void TFastForward::Restart(TFramePass& pass) {
    Pass = &pass;
    Pass->Reset();
    Previous = 0.0;
    Fresh = true;
}

void TFastForward::RunTo(double time, double limit) {
    const int64_t first = Fresh ? 0 : FirstStepAfter(Previous);
    int64_t last = first; // one past the last due step: below `time`, not above `limit`
    while (FastForwardStepTime(last) < time && FastForwardStepTime(last) <= limit)
        ++last;
    // Steps first .. last - 1 are due; the final one is drawn in full.
    if (last <= first) return;
    BeginReducedDrawing();
    for (int64_t n = first; n < last - 1; ++n) {
        Step(FastForwardStepTime(n));
        if ((n - first) % kStepsPerFlush == kStepsPerFlush - 1) FlushReducedDrawing();
    }
    EndReducedDrawing();
    Step(FastForwardStepTime(last - 1));
}

void TFastForward::Step(double time) {
    Pass->Run(time, DeltaTo(time));
    Ran(time);
    ++Steps;
}

void TFastForward::BeginReducedDrawing() {
    glGetIntegerv(GL_VIEWPORT, Viewport);
    glGetIntegerv(GL_SCISSOR_BOX, Scissor);
    ScissorOn = glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE;
    glViewport(0, 0, 1, 1);
    glScissor(0, 0, 1, 1);
    glEnable(GL_SCISSOR_TEST);
    // Where the context has it, primitives are dropped before rasterising too: the parts that draw the most
    // turn the scissor test off inside their paint. The plug-ins see the switch and send no geometry.
    if (GLCaps.RasterizerDiscard) {
        DiscardOn = glIsEnabled(GL_RASTERIZER_DISCARD) == GL_TRUE;
        glEnable(GL_RASTERIZER_DISCARD);
    }
}

void TFastForward::FlushReducedDrawing() {
    glFinish();
}

void TFastForward::EndReducedDrawing() {
    glViewport(Viewport[0], Viewport[1], Viewport[2], Viewport[3]);
    glScissor(Scissor[0], Scissor[1], Scissor[2], Scissor[3]);
    if (!ScissorOn) glDisable(GL_SCISSOR_TEST);
    if (GLCaps.RasterizerDiscard && !DiscardOn) glDisable(GL_RASTERIZER_DISCARD);
}
