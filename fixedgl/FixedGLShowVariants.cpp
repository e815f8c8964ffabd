// The variants the show meets, compiled when the layer starts: met mid-show, a compile stalls a frame
// (14-36 ms natively, longer in a browser). vellum_fixedgl_show_tests plays the whole show through the
// layer and fails, printing the list to put here, when the show meets one that is not here. One key a line, as
// FixedGLVariantKeys writes them.
#include "fixedgl/FixedGLState.h"

const char* const kFglShowVariants = R"(
01
01.0b01.0307190121
01.0b01.030819011e
01.0401.060103030008190121
0100010100010216.040103030008190121
03
0301
0401
0100010100010216
01.09010201.030619011e
)";
