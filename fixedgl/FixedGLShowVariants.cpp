// The variants the show meets, compiled when the layer starts: met mid-show, a compile stalls a frame
// (14-36 ms natively, longer in a browser). test_fixedgl_show_variants plays the whole show through the layer
// and fails, printing the list to put here, when the show meets one that is not here.
#include "fixedgl/FixedGLState.h"

const char* const kFglShowVariants = R"(
)";
