// Holds the layer to OpenGL's own signatures: with the names mapped, the system headers declare every
// fgl_ function, and a declaration in FixedGLCalls.h that differs from theirs does not compile.
#include "fixedgl/FixedGLNames.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

#include "fixedgl/FixedGL.h"
