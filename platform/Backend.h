// The seam between the shared platform files and a backend folder (sdl/, win32/, web/), for platform/ only.
// A backend implements the backend halves of the public headers (see platform/README.md) and what is
// declared in namespace Backend below; the shared files offer it the plain functions after that.
#pragma once

#include <cstdint>

class TPlatformWindow;

namespace Backend {

//----------------------------------------------------------------------------------------------------------
// [SECTION] OpenGL

// The system's OpenGL and GLU libraries, loaded by these names ("libGL.so.1", "opengl32.dll").
extern const char* const kOpenGLLibraryName;
extern const char* const kGluLibraryName;

// Makes the context current on the window (both null: none current). False when the window system refuses.
bool MakeGLCurrent(TPlatformWindow* window, void* context);
// The context current on this thread, nullptr when none is.
void* CurrentGLContext();
void DeleteGLContext(void* context);

} // namespace Backend

//----------------------------------------------------------------------------------------------------------
// [SECTION] What the shared files offer a backend

// Called by MakeGLCurrent for the context it made current (named as CurrentGLContextId names it): loads the
// binding if nothing has, starts a GL source on a context's first make-current, and resolves the entries
// beyond GL 1.1 and GLCaps when another context than last time is current.
void BindCurrentGLContext(TPlatformWindow* window, uint64_t context);
