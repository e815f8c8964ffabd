// Viewport and canvas: depth state and a perspective projection, leaving the model-view matrix current.
#include "engine/ViewPort.h"

#include "platform/OpenGL.h"
#include "platform/Window.h"

// Sends a viewport's depth settings and perspective projection to GL. FitToWindow or SetRect has
// to fill Rect first, since an empty rectangle or a Bottom of 0, the aspect's divisor, skips every
// GL call. Model-view is selected last so that later matrix calls leave the projection alone.
bool TsgViewPort::Action() {
    if (Rect.Left == Rect.Right || Rect.Top == Rect.Bottom || Rect.Bottom == 0) return true;
    glDepthRange(DepthRangeNear, DepthRangeFar);
    glDepthFunc(DepthFunction);
    if (DepthTest)
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
    glDepthMask(DepthWrites ? GL_TRUE : GL_FALSE);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(FieldOfView, static_cast<double>(Rect.Right) / static_cast<double>(Rect.Bottom), Near,
                   Far);
    glMatrixMode(GL_MODELVIEW);
    return true;
}

void TsgViewPort::FitToWindow() {
    int width = 0, height = 0;
    if (Canvas) Canvas->GetClientSize(width, height);
    Rect = {0, 0, width, height};
}
