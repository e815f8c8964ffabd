// Viewports: the depth-buffer state and the perspective projection of a rectangle, and the scene canvas.
#pragma once

#include "engine/Tree.h"

#include "platform/OpenGL.h"

class TPlatformWindow;

struct TsgRect {
    int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};

class TsgViewPort : public TsgTree {
public:
    explicit TsgViewPort(int32_t tag = 0) : TsgTree(tag) {}

    // Sets the depth state and loads the projection; visits no children and never restores.
    bool Action() override;
    bool Restore() override { return true; }

    void SetCanvas(TPlatformWindow* canvas) { Canvas = canvas; }
    void SetNear(float value) { Near = value; }
    void SetFar(float value) { Far = value; }
    void SetFieldOfView(float value) { FieldOfView = value; }
    void SetDepthTest(bool value) { DepthTest = value; }
    void SetRect(const TsgRect& rect) { Rect = rect; }
    // Rect := (0, 0, client width, client height) of the window behind Canvas; empty without one.
    void FitToWindow();

    const TsgRect& GetRect() const { return Rect; }
    TPlatformWindow* GetCanvas() const { return Canvas; }

protected:
    // The aspect is Right / Bottom: the rectangle's origin does not shift it.
    TsgRect Rect;
    float Far = 1000.0f;
    float Near = 1.0f;
    float FieldOfView = 0.0f;
    TPlatformWindow* Canvas = nullptr; // not owned
    double DepthRangeNear = 0.0, DepthRangeFar = 1.0;
    GLenum DepthFunction = GL_LESS;
    bool DepthTest = true;
    bool DepthWrites = true;
};

class TsgCanvas : public TsgViewPort {
public:
    explicit TsgCanvas(int32_t tag = 0) : TsgViewPort(tag) {}
};
