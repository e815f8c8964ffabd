// The binding's table and flags as the program starts: every entry a stand-in that says once that its call
// is missing. Kept apart from the loading so that code which only links against the table (a fuzz target)
// needs nothing of the window system.
#include "platform/OpenGLTable.h"

#include "platform/Log.h"

namespace {

//----------------------------------------------------------------------------------------------------------
// [SECTION] Stand-ins: each says once that its entry is missing and does nothing

#define VELLUM_GL_STAND_IN(result, name, params)                                                             \
    result VELLUM_GL_APIENTRY Missing_##name params {                                                        \
        static bool said = false;                                                                            \
        if (!said) Log("gl", "%s is not available; the call does nothing", #name);                           \
        said = true;                                                                                         \
        using TResult = result;                                                                              \
        return TResult();                                                                                    \
    }
VELLUM_GL_PROGRAM_CALLS(VELLUM_GL_STAND_IN)
VELLUM_GL_TEST_CALLS(VELLUM_GL_STAND_IN)
VELLUM_GL_CONTEXT_CALLS(VELLUM_GL_STAND_IN)
VELLUM_GLU_PROGRAM_CALLS(VELLUM_GL_STAND_IN)
VELLUM_GLU_TEST_CALLS(VELLUM_GL_STAND_IN)
#undef VELLUM_GL_STAND_IN

TGLTable MakeStandIns() {
    TGLTable table;
#define VELLUM_GL_STAND_IN_ENTRY(result, name, params) table.name = &Missing_##name;
    VELLUM_GL_PROGRAM_CALLS(VELLUM_GL_STAND_IN_ENTRY)
    VELLUM_GL_TEST_CALLS(VELLUM_GL_STAND_IN_ENTRY)
    VELLUM_GL_CONTEXT_CALLS(VELLUM_GL_STAND_IN_ENTRY)
    VELLUM_GLU_PROGRAM_CALLS(VELLUM_GL_STAND_IN_ENTRY)
    VELLUM_GLU_TEST_CALLS(VELLUM_GL_STAND_IN_ENTRY)
#undef VELLUM_GL_STAND_IN_ENTRY
    return table;
}

} // namespace

TGLTable GLStandIns() {
    static const TGLTable standIns = MakeStandIns();
    return standIns;
}

TGLTable GLTable = MakeStandIns();
TGLCaps GLCaps;
