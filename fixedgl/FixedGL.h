// FixedGL: the subset of fixed-function OpenGL 1.1 (and the extensions and GLU calls) that the demo
// draws with, over OpenGL ES 3.0 / WebGL 2.
//
// Glossary
//   ES           the OpenGL ES 3.0 context underneath; reached only through the table TFglEs, filled by name
//                from the resolver given to FixedGLInit.
//   state record TFixedGLState (FixedGLState.h): everything GL 1.1 would hold, kept on the CPU. ES state is
//                set from it lazily, just before a draw, clear or read.
//   batch        vertices of one or more glBegin/glEnd pairs or array draws, assembled into triangles, lines
//                or points and streamed into one buffer at flush; any state change flushes first.
//   variant      a shader program compiled for one key: the state that changes the shader's code (lighting,
//                each unit's environment, base format and coordinate generation, fog mode, alpha test,
//                primitive class). Values (matrices, colours, planes) are uniforms.
//   expansion    lines wider than one pixel or smoothed are drawn as quads whose corners the vertex shader
//                places in window space: each corner carries both ends of its segment, and a batch's quads
//                go to ES as one plain triangle list (6 corners a segment) or one indexed list (4 corners
//                and 6 indices), never instanced (a software renderer runs each instance as a draw of
//                its own); smooth lines carry their distances to the quad's edges for the coverage.
//   prepared     variants compiled when the layer starts, from a list of keys (the show's:
//                FixedGLShowVariants.cpp), so that no compile stalls a frame later.
//   uncovered    a call, an enum value or a mode outside the table of FixedGLNames.h: one log line
//                ("fixedgl: ...") naming the call and value, the first time; the call is then ignored.
//   reference    the system's real fixed-function OpenGL (a compatibility context; Mesa's llvmpipe on
//                the machines the tests run on), which tests/fixedgl draws every feature scene with beside
//                FixedGL. Where GL leaves a choice open (how a quad is split, how a wide or smooth line
//                or a smooth point is rasterised), "as the reference rasteriser does" marks FixedGL
//                making the same choice, so the pictures agree pixel for pixel there.
//
// Every covered call is an extern "C" function fgl_<GL name> with the GL signature (FixedGLCalls.h lists
// them). Code written for GL draws through the layer when compiled with -include FixedGLNames.h, or when it
// resolves its entry points through FixedGLGetProcAddress.
#pragma once

#include <GL/gl.h>
#include <GL/glext.h>

#ifdef __cplusplus
extern "C" {
#endif

// Starts the layer on the current ES 3.0 context, whose default framebuffer is width x height (the
// initial viewport and scissor box). getProc resolves ES entry points by name. False, with a log line
// naming what is missing, when the context lacks an entry point or a shader does not build.
bool FixedGLInit(void* (*getProc)(const char* name), int width, int height);
// Frees the layer's ES objects (programs, buffers, textures, vertex arrays); the context must still be
// current. The layer can be started again afterwards.
void FixedGLShutdown(void);
// Line widths and point sizes, current and given from now on, drawn `scale` times as wide (a capture that
// draws the 800 x 600 show into a larger framebuffer; 1 by default). Queries answer the widths drawn.
void FixedGLSetPixelScale(float scale);
// The layer's implementation of a GL or GLU call by name ("glBegin" gives fgl_glBegin); nullptr for a
// name the layer does not cover.
void* FixedGLGetProcAddress(const char* name);

// How expanded lines reach ES: 6 corners a segment, or 4 and 6 indices. The pictures are the same; the
// indexed form uploads about 30 % less and measured faster on llvmpipe and no slower on SwiftShader (a
// browser's software WebGL), so it is the default. Set by the program at any time.
enum TFixedGLLineForm { fglLinesPlain, fglLinesIndexed };
void FixedGLSetLineForm(enum TFixedGLLineForm form);

// How often glGetError reads ES's own flag (the layer's own errors are always seen at once): every time,
// or at most once per `milliseconds` (in a browser each read is a round trip to the GPU process).
// Debug builds read it every time whatever is set; the default is every time.
void FixedGLSetEsErrorInterval(int milliseconds);

// The layer's work since FixedGLInit, counted as it goes to ES, for measurements: subtract two readings
// for a frame's.
struct TFixedGLCounters {
    double EsDraws;         // draw calls
    double Instances;       // instances drawn by instanced draws
    double Vertices;        // vertices drawn (indices, for indexed draws)
    double UploadedBytes;   // vertex, index and texture data handed to ES
    double VariantCompiles; // shader variants compiled (the prepared ones included)
    double Queries;         // calls that wait for ES's answer (error flag, integers, compile status, pixels)
};
struct TFixedGLCounters FixedGLGetCounters(void);

// Variants met since FixedGLInit, as the keys FixedGLPrepareVariants takes: one a line, in the order met.
// The returned text lives until the next call.
const char* FixedGLVariantKeys(void);
// Compiles the variants of `keys` (as FixedGLVariantKeys gives them; other lines are ignored, bad keys said
// once in the log); the layer must be started. FixedGLInit prepares the show's list itself.
void FixedGLPrepareVariants(const char* keys);

#define FGL_CALL(result, name, params, args) result fgl_##name params;
#include "fixedgl/FixedGLCalls.h"
#undef FGL_CALL

#ifdef __cplusplus
}
#endif
