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

// Under the rasteriser's discard a draw or a clear reaches no pixel and changes no state, yet the renderer
// still transforms every vertex (the speaker's model, sent every step, was most of a fast-forward's time).
// The reduced steps skip them: the parts' own calls, the state they set and the plug-ins' run as before.
void VELLUM_GL_APIENTRY SkipBegin(GLenum) {}
void VELLUM_GL_APIENTRY SkipEnd() {}
void VELLUM_GL_APIENTRY SkipVertex2f(GLfloat, GLfloat) {}
void VELLUM_GL_APIENTRY SkipVertexv(const GLfloat*) {}
void VELLUM_GL_APIENTRY SkipDrawArrays(GLenum, GLint, GLsizei) {}
void VELLUM_GL_APIENTRY SkipDrawElements(GLenum, GLsizei, GLenum, const GLvoid*) {}
void VELLUM_GL_APIENTRY SkipClear(GLbitfield) {}

// The binding's draw entries while they are skipped.
struct TDrawEntries {
    decltype(glBegin) Begin;
    decltype(glEnd) End;
    decltype(glVertex2f) Vertex2f;
    decltype(glVertex2fv) Vertex2fv;
    decltype(glVertex3fv) Vertex3fv;
    decltype(glVertex4fv) Vertex4fv;
    decltype(glDrawArrays) DrawArrays;
    decltype(glDrawElements) DrawElements;
    decltype(glClear) Clear;
};

TDrawEntries SwapDrawEntries(const TDrawEntries& entries) {
    const TDrawEntries before = {glBegin,     glEnd,        glVertex2f,     glVertex2fv, glVertex3fv,
                                 glVertex4fv, glDrawArrays, glDrawElements, glClear};
    glBegin = entries.Begin;
    glEnd = entries.End;
    glVertex2f = entries.Vertex2f;
    glVertex2fv = entries.Vertex2fv;
    glVertex3fv = entries.Vertex3fv;
    glVertex4fv = entries.Vertex4fv;
    glDrawArrays = entries.DrawArrays;
    glDrawElements = entries.DrawElements;
    glClear = entries.Clear;
    return before;
}

constexpr TDrawEntries kSkippedDraws = {SkipBegin,      SkipEnd,          SkipVertex2f,
                                        SkipVertexv,    SkipVertexv,      SkipVertexv,
                                        SkipDrawArrays, SkipDrawElements, SkipClear};
TDrawEntries SavedDraws; // the real entries while the skipping ones are in the table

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

void TFastForward::CatchUp(double time) {
    const int64_t first = Fresh ? 0 : FirstStepAfter(Previous);
    BeginReducedDrawing();
    for (int64_t n = first; FastForwardStepTime(n) < time; ++n) {
        Step(FastForwardStepTime(n));
        if ((n - first) % kStepsPerFlush == kStepsPerFlush - 1) FlushReducedDrawing();
    }
    if (Fresh || time > Previous) Step(time);
    EndReducedDrawing();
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
        SavedDraws = SwapDrawEntries(kSkippedDraws);
    }
}

void TFastForward::FlushReducedDrawing() {
    glFinish();
}

void TFastForward::EndReducedDrawing() {
    if (GLCaps.RasterizerDiscard) SwapDrawEntries(SavedDraws);
    glViewport(Viewport[0], Viewport[1], Viewport[2], Viewport[3]);
    glScissor(Scissor[0], Scissor[1], Scissor[2], Scissor[3]);
    if (!ScissorOn) glDisable(GL_SCISSOR_TEST);
    if (GLCaps.RasterizerDiscard && !DiscardOn) glDisable(GL_RASTERIZER_DISCARD);
}
