// The OpenGL ES 3.0 calls the layer makes, as a table filled by name: the layer never links against a GL
// library, so the same code runs over EGL natively and over WebGL 2 in a browser.
#pragma once

#include <GL/gl.h>
#include <GL/glext.h>

// X(result, name without "gl", parameters)
#define FGL_ES_CALLS(X)                                                                                      \
    X(void, ActiveTexture, (GLenum))                                                                         \
    X(void, AttachShader, (GLuint, GLuint))                                                                  \
    X(void, BindAttribLocation, (GLuint, GLuint, const GLchar*))                                             \
    X(void, BindBuffer, (GLenum, GLuint))                                                                    \
    X(void, BindTexture, (GLenum, GLuint))                                                                   \
    X(void, BindVertexArray, (GLuint))                                                                       \
    X(void, BlendFunc, (GLenum, GLenum))                                                                     \
    X(void, BufferData, (GLenum, GLsizeiptr, const void*, GLenum))                                           \
    X(void, Clear, (GLbitfield))                                                                             \
    X(void, ClearColor, (GLfloat, GLfloat, GLfloat, GLfloat))                                                \
    X(void, ClearDepthf, (GLfloat))                                                                          \
    X(void, ColorMask, (GLboolean, GLboolean, GLboolean, GLboolean))                                         \
    X(void, CompileShader, (GLuint))                                                                         \
    X(void, CopyTexSubImage2D, (GLenum, GLint, GLint, GLint, GLint, GLint, GLsizei, GLsizei))                \
    X(GLuint, CreateProgram, (void))                                                                         \
    X(GLuint, CreateShader, (GLenum))                                                                        \
    X(void, CullFace, (GLenum))                                                                              \
    X(void, DeleteBuffers, (GLsizei, const GLuint*))                                                         \
    X(void, DeleteProgram, (GLuint))                                                                         \
    X(void, DeleteShader, (GLuint))                                                                          \
    X(void, DeleteTextures, (GLsizei, const GLuint*))                                                        \
    X(void, DeleteVertexArrays, (GLsizei, const GLuint*))                                                    \
    X(void, DepthFunc, (GLenum))                                                                             \
    X(void, DepthMask, (GLboolean))                                                                          \
    X(void, DepthRangef, (GLfloat, GLfloat))                                                                 \
    X(void, Disable, (GLenum))                                                                               \
    X(void, DrawArrays, (GLenum, GLint, GLsizei))                                                            \
    X(void, DrawElements, (GLenum, GLsizei, GLenum, const void*))                                            \
    X(void, Enable, (GLenum))                                                                                \
    X(void, EnableVertexAttribArray, (GLuint))                                                               \
    X(void, DisableVertexAttribArray, (GLuint))                                                              \
    X(void, Finish, (void))                                                                                  \
    X(void, Flush, (void))                                                                                   \
    X(void, FrontFace, (GLenum))                                                                             \
    X(void, GenBuffers, (GLsizei, GLuint*))                                                                  \
    X(void, GenTextures, (GLsizei, GLuint*))                                                                 \
    X(void, GenVertexArrays, (GLsizei, GLuint*))                                                             \
    X(GLenum, GetError, (void))                                                                              \
    X(void, GetIntegerv, (GLenum, GLint*))                                                                   \
    X(void, GetProgramInfoLog, (GLuint, GLsizei, GLsizei*, GLchar*))                                         \
    X(void, GetProgramiv, (GLuint, GLenum, GLint*))                                                          \
    X(void, GetShaderInfoLog, (GLuint, GLsizei, GLsizei*, GLchar*))                                          \
    X(void, GetShaderiv, (GLuint, GLenum, GLint*))                                                           \
    X(const GLubyte*, GetString, (GLenum))                                                                   \
    X(GLint, GetUniformLocation, (GLuint, const GLchar*))                                                    \
    X(void, LinkProgram, (GLuint))                                                                           \
    X(void, PixelStorei, (GLenum, GLint))                                                                    \
    X(void, ReadBuffer, (GLenum))                                                                            \
    X(void, ReadPixels, (GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*))                             \
    X(void, Scissor, (GLint, GLint, GLsizei, GLsizei))                                                       \
    X(void, ShaderSource, (GLuint, GLsizei, const GLchar* const*, const GLint*))                             \
    X(void, TexImage2D, (GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*))        \
    X(void, TexParameteri, (GLenum, GLenum, GLint))                                                          \
    X(void, Uniform1f, (GLint, GLfloat))                                                                     \
    X(void, Uniform1i, (GLint, GLint))                                                                       \
    X(void, Uniform4fv, (GLint, GLsizei, const GLfloat*))                                                    \
    X(void, UniformMatrix3fv, (GLint, GLsizei, GLboolean, const GLfloat*))                                   \
    X(void, UniformMatrix4fv, (GLint, GLsizei, GLboolean, const GLfloat*))                                   \
    X(void, UseProgram, (GLuint))                                                                            \
    X(void, VertexAttrib4f, (GLuint, GLfloat, GLfloat, GLfloat, GLfloat))                                    \
    X(void, VertexAttribPointer, (GLuint, GLint, GLenum, GLboolean, GLsizei, const void*))                   \
    X(void, Viewport, (GLint, GLint, GLsizei, GLsizei))

// Holds a function pointer for each ES call in FGL_ES_CALLS, null until LoadFglEs looks it up by
// name through the getProc it is given. The list is expanded in the struct body to declare the
// members, so a call added to the list gets its member with no second edit. Callers go through the
// table, as in Fgl.Es.DrawArrays(mode, first, count), and LoadFglEs must have returned true before
// that, since calling a member that is still null crashes. Members drop the "gl" prefix, so the
// macros of FixedGLNames.h, which rename glDrawArrays and the like, leave them alone.
struct TFglEs {
// Turns one list entry into one member: X(GLuint, CreateShader, (GLenum)) becomes
// GLuint(*CreateShader)(GLenum) = nullptr. The parameter list keeps its own parentheses in the
// entry, so the commas inside (GLuint, GLuint) do not split it into more macro arguments. getProc
// hands back an untyped void*, so nothing at lookup compares a signature with the real function:
// an entry has to match the ES prototype exactly in result and parameters. The macro is undefined
// straight after use so that the list can be expanded again elsewhere with another X.
#define FGL_ES_MEMBER(result, name, params) result(*name) params = nullptr;
    FGL_ES_CALLS(FGL_ES_MEMBER)
#undef FGL_ES_MEMBER
};

// Fills the table; false (with a log line naming the first missing call) when one does not resolve.
bool LoadFglEs(TFglEs& es, void* (*getProc)(const char* name));
