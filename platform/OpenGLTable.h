// The OpenGL binding's table: every GL and GLU entry point the program, its tests and its benchmarks call,
// one pointer each, filled by name at run time. Code includes platform/OpenGL.h, which maps the GL names
// onto this table; this header alone declares the table without the names (for the binding itself).
//
// Where the entries come from
//   library     the GL 1.1 calls, from the system's OpenGL library loaded by name (libGL.so.1, opengl32.dll)
//   context     the calls beyond GL 1.1, from the window system's GetProcAddress with a context current,
//               again for every other context made current (their addresses may differ from one to the next)
//   GLU         from the system's GLU library loaded by name (libGLU.so.1, glu32.dll)
//   a source    all of them from another provider instead (FixedGL: UseGLSource)
// An entry that does not resolve calls a stand-in that says so once ("gl: glFrustum is not available") and
// does nothing; the program's own entries must all resolve, or LoadGLBinding fails.
#pragma once

// The system GL's calling convention, and whether its headers want APIENTRY, WINGDIAPI and CALLBACK defined
// by the window system's header (Windows' do): the backend's CMakeLists.txt gives VELLUM_GL_APIENTRY and
// VELLUM_GL_WINGDIAPI where they are needed. Defining the three for the moment keeps the window system's
// header out of every file that draws.
#if !defined(VELLUM_GL_APIENTRY)
#define VELLUM_GL_APIENTRY
#endif
#if defined(VELLUM_GL_WINGDIAPI)
#if !defined(APIENTRY)
#define APIENTRY VELLUM_GL_APIENTRY
#define VELLUM_GL_OWN_APIENTRY
#endif
#if !defined(WINGDIAPI)
#define WINGDIAPI VELLUM_GL_WINGDIAPI
#define VELLUM_GL_OWN_WINGDIAPI
#endif
#if !defined(CALLBACK)
#define CALLBACK VELLUM_GL_APIENTRY
#define VELLUM_GL_OWN_CALLBACK
#endif
#endif

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

#if defined(VELLUM_GL_OWN_APIENTRY)
#undef APIENTRY
#undef VELLUM_GL_OWN_APIENTRY
#endif
#if defined(VELLUM_GL_OWN_WINGDIAPI)
#undef WINGDIAPI
#undef VELLUM_GL_OWN_WINGDIAPI
#endif
#if defined(VELLUM_GL_OWN_CALLBACK)
#undef CALLBACK
#undef VELLUM_GL_OWN_CALLBACK
#endif

#include <cstdint>
#include <string>

// X(result, name, parameter types). GL 1.1 calls the program draws with: all must resolve.
#define VELLUM_GL_PROGRAM_CALLS(X)                                                                           \
    X(void, glAlphaFunc, (GLenum, GLclampf))                                                                 \
    X(void, glBegin, (GLenum))                                                                               \
    X(void, glBindTexture, (GLenum, GLuint))                                                                 \
    X(void, glBlendFunc, (GLenum, GLenum))                                                                   \
    X(void, glClear, (GLbitfield))                                                                           \
    X(void, glClearColor, (GLclampf, GLclampf, GLclampf, GLclampf))                                          \
    X(void, glColor3f, (GLfloat, GLfloat, GLfloat))                                                          \
    X(void, glColor3fv, (const GLfloat*))                                                                    \
    X(void, glColor4f, (GLfloat, GLfloat, GLfloat, GLfloat))                                                 \
    X(void, glColor4fv, (const GLfloat*))                                                                    \
    X(void, glColorMask, (GLboolean, GLboolean, GLboolean, GLboolean))                                       \
    X(void, glColorMaterial, (GLenum, GLenum))                                                               \
    X(void, glColorPointer, (GLint, GLenum, GLsizei, const GLvoid*))                                         \
    X(void, glCopyTexSubImage2D, (GLenum, GLint, GLint, GLint, GLint, GLint, GLsizei, GLsizei))              \
    X(void, glDeleteTextures, (GLsizei, const GLuint*))                                                      \
    X(void, glDepthFunc, (GLenum))                                                                           \
    X(void, glDepthMask, (GLboolean))                                                                        \
    X(void, glDepthRange, (GLclampd, GLclampd))                                                              \
    X(void, glDisable, (GLenum))                                                                             \
    X(void, glDisableClientState, (GLenum))                                                                  \
    X(void, glDrawArrays, (GLenum, GLint, GLsizei))                                                          \
    X(void, glDrawElements, (GLenum, GLsizei, GLenum, const GLvoid*))                                        \
    X(void, glEnable, (GLenum))                                                                              \
    X(void, glEnableClientState, (GLenum))                                                                   \
    X(void, glEnd, (void))                                                                                   \
    X(void, glFinish, (void))                                                                                \
    X(void, glFlush, (void))                                                                                 \
    X(void, glGenTextures, (GLsizei, GLuint*))                                                               \
    X(GLenum, glGetError, (void))                                                                            \
    X(void, glGetIntegerv, (GLenum, GLint*))                                                                 \
    X(const GLubyte*, glGetString, (GLenum))                                                                 \
    X(GLboolean, glIsEnabled, (GLenum))                                                                      \
    X(void, glLoadIdentity, (void))                                                                          \
    X(void, glMatrixMode, (GLenum))                                                                          \
    X(void, glNormal3fv, (const GLfloat*))                                                                   \
    X(void, glNormalPointer, (GLenum, GLsizei, const GLvoid*))                                               \
    X(void, glOrtho, (GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble))                           \
    X(void, glPixelStorei, (GLenum, GLint))                                                                  \
    X(void, glPixelTransferf, (GLenum, GLfloat))                                                             \
    X(void, glPolygonMode, (GLenum, GLenum))                                                                 \
    X(void, glPopAttrib, (void))                                                                             \
    X(void, glPopClientAttrib, (void))                                                                       \
    X(void, glPopMatrix, (void))                                                                             \
    X(void, glPushAttrib, (GLbitfield))                                                                      \
    X(void, glPushClientAttrib, (GLbitfield))                                                                \
    X(void, glPushMatrix, (void))                                                                            \
    X(void, glReadBuffer, (GLenum))                                                                          \
    X(void, glReadPixels, (GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, GLvoid*))                         \
    X(void, glRotatef, (GLfloat, GLfloat, GLfloat, GLfloat))                                                 \
    X(void, glScissor, (GLint, GLint, GLsizei, GLsizei))                                                     \
    X(void, glTexCoord2f, (GLfloat, GLfloat))                                                                \
    X(void, glTexCoord2fv, (const GLfloat*))                                                                 \
    X(void, glTexCoord3fv, (const GLfloat*))                                                                 \
    X(void, glTexCoordPointer, (GLint, GLenum, GLsizei, const GLvoid*))                                      \
    X(void, glTexEnvi, (GLenum, GLenum, GLint))                                                              \
    X(void, glTexGenf, (GLenum, GLenum, GLfloat))                                                            \
    X(void, glTexGenfv, (GLenum, GLenum, const GLfloat*))                                                    \
    X(void, glTexImage2D, (GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const GLvoid*))    \
    X(void, glTexParameteri, (GLenum, GLenum, GLint))                                                        \
    X(void, glTranslatef, (GLfloat, GLfloat, GLfloat))                                                       \
    X(void, glVertex2f, (GLfloat, GLfloat))                                                                  \
    X(void, glVertex2fv, (const GLfloat*))                                                                   \
    X(void, glVertex3fv, (const GLfloat*))                                                                   \
    X(void, glVertex4fv, (const GLfloat*))                                                                   \
    X(void, glVertexPointer, (GLint, GLenum, GLsizei, const GLvoid*))                                        \
    X(void, glViewport, (GLint, GLint, GLsizei, GLsizei))

// GL 1.1 calls only the tests and benchmarks make (reading state back, drawing their own scenes).
#define VELLUM_GL_TEST_CALLS(X)                                                                              \
    X(void, glClearDepth, (GLclampd))                                                                        \
    X(void, glClearStencil, (GLint))                                                                         \
    X(void, glFeedbackBuffer, (GLsizei, GLenum, GLfloat*))                                                   \
    X(void, glFrontFace, (GLenum))                                                                           \
    X(void, glFrustum, (GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble))                         \
    X(void, glGetBooleanv, (GLenum, GLboolean*))                                                             \
    X(void, glGetDoublev, (GLenum, GLdouble*))                                                               \
    X(void, glGetFloatv, (GLenum, GLfloat*))                                                                 \
    X(void, glGetTexEnviv, (GLenum, GLenum, GLint*))                                                         \
    X(void, glGetTexGenfv, (GLenum, GLenum, GLfloat*))                                                       \
    X(void, glGetTexGeniv, (GLenum, GLenum, GLint*))                                                         \
    X(void, glGetTexImage, (GLenum, GLint, GLenum, GLenum, GLvoid*))                                         \
    X(void, glGetTexLevelParameteriv, (GLenum, GLint, GLenum, GLint*))                                       \
    X(void, glGetTexParameteriv, (GLenum, GLenum, GLint*))                                                   \
    X(GLboolean, glIsTexture, (GLuint))                                                                      \
    X(void, glLineWidth, (GLfloat))                                                                          \
    X(void, glLoadMatrixf, (const GLfloat*))                                                                 \
    X(GLint, glRenderMode, (GLenum))                                                                         \
    X(void, glScalef, (GLfloat, GLfloat, GLfloat))                                                           \
    X(void, glTexGeni, (GLenum, GLenum, GLint))                                                              \
    X(void, glTexSubImage2D, (GLenum, GLint, GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, const GLvoid*)) \
    X(void, glTranslated, (GLdouble, GLdouble, GLdouble))

// Calls beyond GL 1.1, resolved per context. glActiveTextureARB falls back on the core name where only that
// is offered.
#define VELLUM_GL_CONTEXT_CALLS(X)                                                                           \
    X(void, glActiveTextureARB, (GLenum))                                                                    \
    X(void, glActiveTexture, (GLenum))                                                                       \
    X(void, glBindBuffer, (GLenum, GLuint))                                                                  \
    X(void, glBufferData, (GLenum, GLsizeiptr, const void*, GLenum))                                         \
    X(void, glDeleteBuffers, (GLsizei, const GLuint*))                                                       \
    X(void, glGenBuffers, (GLsizei, GLuint*))                                                                \
    X(void*, glMapBuffer, (GLenum, GLenum))                                                                  \
    X(GLboolean, glUnmapBuffer, (GLenum))                                                                    \
    X(const GLubyte*, glGetStringi, (GLenum, GLuint))                                                        \
    X(void, glGenQueries, (GLsizei, GLuint*))                                                                \
    X(void, glDeleteQueries, (GLsizei, const GLuint*))                                                       \
    X(void, glBeginQuery, (GLenum, GLuint))                                                                  \
    X(void, glEndQuery, (GLenum))                                                                            \
    X(void, glGetQueryObjectuiv, (GLuint, GLenum, GLuint*))

// GLU calls the program makes: all must resolve.
#define VELLUM_GLU_PROGRAM_CALLS(X)                                                                          \
    X(GLint, gluScaleImage, (GLenum, GLint, GLint, GLenum, const void*, GLint, GLint, GLenum, void*))        \
    X(GLint, gluBuild2DMipmaps, (GLenum, GLint, GLint, GLint, GLenum, GLenum, const void*))                  \
    X(void, gluPerspective, (GLdouble, GLdouble, GLdouble, GLdouble))

// GLU calls only the tests make.
#define VELLUM_GLU_TEST_CALLS(X)                                                                             \
    X(void, gluLookAt,                                                                                       \
      (GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble))

struct TGLTable {
#define VELLUM_GL_MEMBER(result, name, params) result(VELLUM_GL_APIENTRY* name) params;
    VELLUM_GL_PROGRAM_CALLS(VELLUM_GL_MEMBER)
    VELLUM_GL_TEST_CALLS(VELLUM_GL_MEMBER)
    VELLUM_GL_CONTEXT_CALLS(VELLUM_GL_MEMBER)
    VELLUM_GLU_PROGRAM_CALLS(VELLUM_GL_MEMBER)
    VELLUM_GLU_TEST_CALLS(VELLUM_GL_MEMBER)
#undef VELLUM_GL_MEMBER
};
// Every entry is callable from the start: unresolved ones are the stand-ins.
extern TGLTable GLTable;
// The stand-ins, to tell an entry that did not resolve from one that did.
TGLTable GLStandIns();

// What the current context offers, read once for each context made current (platform/GLContext.h's
// MakeGLCurrent): the engine, the runtime and the tests decide by these flags, never by asking GL again.
struct TGLCaps {
    int Version =
        0; // major * 10 + minor of GL_VERSION ("4.5 ..." gives 45, OpenGL ES "3.0" 30); 0 before any
    bool ARB_multitexture = false, EXT_texture_env_combine = false, NV_texture_env_combine4 = false;
    // Texture units can be selected: GL_ARB_multitexture listed and glActiveTextureARB resolved.
    bool Multitexture = false;
    // GL_RASTERIZER_DISCARD is a switch of this context (GL 3.0, or GL_EXT_transform_feedback).
    bool RasterizerDiscard = false;
    // The window system lets the swap interval be set.
    bool SwapControl = false;
    // Vertex arrays can be drawn from buffer objects (GL 1.5, or GL_ARB_vertex_buffer_object).
    bool VertexBuffers = false;
};
extern TGLCaps GLCaps;

// Loads the OpenGL and GLU libraries by name (the platform's own names; gluLibrary replaces the GLU one) and
// resolves the GL 1.1 and GLU entries, or takes them all from the GL source in use. A repeated call with the
// same names returns the first answer. False when a library cannot be loaded or lacks an entry the program
// calls; GLBindingError() then says which. Entries resolved before stay as they were.
bool LoadGLBinding(const std::string& gluLibrary = {});
// Why the last LoadGLBinding failed, as a message for the user; empty after a complete load.
std::string GLBindingError();
// The last LoadGLBinding (with whichever names) was complete.
bool GLBindingLoaded();

// Another provider of every GL and GLU entry than the system's libraries (FixedGL). Set before any window
// or context is made: Start then runs on each context's first make-current, and the plug-in libraries are
// looked for first in LibraryFolder beside the program (builds of them for this GL).
struct TGLSource {
    const char* Name = nullptr; // for messages ("FixedGL")
    void* (*GetProcAddress)(const char* name) = nullptr;
    // Starts the provider on the current context, whose default framebuffer is width x height; contextProc
    // resolves the context's own entry points (platform/GLContext.h's GetGLProcAddress). False when it
    // cannot draw there. May be null.
    bool (*Start)(void* (*contextProc)(const char* name), int width, int height) = nullptr;
    bool ContextsAreES = false;          // it draws over OpenGL ES 3.0: contexts are made for that
    const char* LibraryFolder = nullptr; // "fixedgl"; nullptr: the plug-ins are looked for as always
};
void UseGLSource(const TGLSource& source);
// True while a source that draws over OpenGL ES is in use: contexts must be made for OpenGL ES 3.0.
bool GLContextsAreES();
