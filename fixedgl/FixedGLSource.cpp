// FixedGL as the program's GL source.
#include "fixedgl/FixedGLSource.h"

#include "fixedgl/FixedGL.h"

TGLSource FixedGLSource() {
    TGLSource source;
    source.Name = "FixedGL";
    source.GetProcAddress = FixedGLGetProcAddress;
    source.Start = FixedGLInit;
    source.ContextsAreES = true;
    return source;
}
