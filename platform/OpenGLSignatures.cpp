// Holds the binding's table to the system headers' own signatures: an entry whose parameter types differ
// from the system's declaration does not compile. Nothing here runs.
#define GL_GLEXT_PROTOTYPES 1
#include "platform/OpenGLTable.h"

#include <type_traits>

#define VELLUM_GL_SAME_SIGNATURE(result, name, params)                                                       \
    static_assert(std::is_same_v<decltype(&::name), decltype(TGLTable::name)>,                               \
                  #name " differs from <GL/gl.h>");
VELLUM_GL_PROGRAM_CALLS(VELLUM_GL_SAME_SIGNATURE)
VELLUM_GL_TEST_CALLS(VELLUM_GL_SAME_SIGNATURE)
VELLUM_GL_CONTEXT_CALLS(VELLUM_GL_SAME_SIGNATURE)
VELLUM_GLU_PROGRAM_CALLS(VELLUM_GL_SAME_SIGNATURE)
VELLUM_GLU_TEST_CALLS(VELLUM_GL_SAME_SIGNATURE)
