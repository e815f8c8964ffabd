// The engine's OpenGL binding: GL entry points come from libepoxy, GLU is loaded at run time under the
// name the platform gives, and one flag per known extension says what the current context offers.
#pragma once

#include "platform/GLContext.h"

#include <epoxy/gl.h>

#include <string>

// GLU entry points the engine uses, resolved once from kGluLibrary.
struct TGLUFunctions {
    GLint (*ScaleImage)(GLenum format, GLint wIn, GLint hIn, GLenum typeIn, const void* dataIn, GLint wOut,
                        GLint hOut, GLenum typeOut, void* dataOut) = nullptr;
    GLint (*Build2DMipmaps)(GLenum target, GLint internalFormat, GLint width, GLint height, GLenum format,
                            GLenum type, const void* data) = nullptr;
    void (*Perspective)(GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar) = nullptr;
};
extern TGLUFunctions Glu;

struct TGLExtensions {
    bool ARB_multitexture = false, EXT_texture_env_combine = false, NV_texture_env_combine4 = false,
         SwapControl = false;
};
extern TGLExtensions GLExtensions;

// Loads GLU (a repeated call for the same library returns the first result); true when every entry point
// resolved. On false, GLBindingError() names the library and what is missing.
bool LoadGLBinding(const std::string& gluLibrary = kGluLibrary);
// Why the last LoadGLBinding failed, as a message for the user; empty after a complete load.
std::string GLBindingError();
// Needs a current context: fills GLExtensions from the GL and window-system extension strings.
void ReadGLExtensions();
// The glActiveTextureARB entry point is usable in the current context.
bool HasActiveTexture();
