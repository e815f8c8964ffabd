// FixedGL as the program's GL source (platform/OpenGLTable.h's UseGLSource): every GL and GLU name from the
// layer, started on each context over OpenGL ES 3.0.
#pragma once

#include "platform/OpenGLTable.h"

// The source; LibraryFolder is left for the caller (where the plug-ins built for the layer are, if anywhere).
TGLSource FixedGLSource();
