// A real OpenGL context for tests: an offscreen 800 x 600 window with a compatibility context made
// current for the fixture's lifetime. GL errors go to stderr instead of a blocking box.
#pragma once

#include "engine/GLError.h"
#include "platform/GLContext.h"
#include "platform/MessageBox.h"
#include "platform/OpenGL.h"
#include "platform/Window.h"

#include <memory>
#include <stdexcept>

class TGLTestContext {
public:
    explicit TGLTestContext(int width = 800, int height = 600)
        : Window(std::make_unique<TPlatformWindow>("vellum test", width, height)) {
        SetMessageReporter(StderrMessageReporter());
        Context = CreateGLContext(*Window);
        if (!Context || !MakeGLCurrent(Window.get(), Context)) {
            throw std::runtime_error("no GL context: " + Window->GetError());
        }
        while (glGetError() != GL_NO_ERROR) {
        }
    }
    ~TGLTestContext() {
        MakeGLCurrent(nullptr, nullptr);
        DeleteGLContext(Context);
    }
    TGLTestContext(const TGLTestContext&) = delete;
    TGLTestContext& operator=(const TGLTestContext&) = delete;

    TPlatformWindow& GetWindow() { return *Window; }
    // Makes this context current again (after a test made another one, or none, current).
    void MakeCurrent() { MakeGLCurrent(Window.get(), Context); }

private:
    std::unique_ptr<TPlatformWindow> Window;
    TGLContextHandle Context = nullptr;
};
