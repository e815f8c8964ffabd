// The speaker part: the stored model in the scene perspective, swaying and shaken by signals.
#include "parts/Speaker.h"

#include "engine/Primitive.h"
#include "engine/ViewPort.h"
#include "maths/Maths.h"
#include "parts/PartKit.h"
#include "platform/OpenGL.h"
#include "platform/Stream.h"

TBass::TBass() = default;
TBass::~TBass() = default;

void TBass::Init(TDemoContext& context) {
    SceneCanvas = context.SceneCanvas;
    Model = std::make_unique<TsgPrimitive>();
    TFileStream stream("gubbe.myformat", TFileMode::OpenRead);
    Model->LoadFromStream(stream, true);
    Model->SelectStaticPaintPath(); // the model never changes: sent to GL once, not every frame
    PunchSign = 1;
}

void TBass::Signal(float value) {
    TDemoPartClass::Signal(value);
    Punch = value;
}

void TBass::PaintFrame(bool first, float frameDelta, double time) {
    TDemoPartClass::PaintFrame(first, frameDelta, time);
    TAttributeGuard guard; // also restores the clear colour
    if (first) {
        glClearColor(0.3f, 0.3f, 0.3f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }
    glColor3f(1.0f, 1.0f, 1.0f);
    if (SceneCanvas) SceneCanvas->Action();
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, float(PunchSign) * Punch - 400.0f);
    glRotatef(float(45.0 * vellum_sin(0.01 * time)), 0.0f, 1.0f, 0.0f);
    glRotatef(float(45.0 * vellum_sin(0.017 * time)), 1.0f, 0.0f, 0.0f);
    if (Model) Model->Action();
    // The shake alternates sides every paint and dies away by half a unit per paint.
    PunchSign = -PunchSign;
    Punch -= 0.5f;
    if (Punch < 0.0f) Punch = 0.0f;
}
