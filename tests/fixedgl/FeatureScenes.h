// The table of small scenes over the GL features, written once (FeatureScenes.cpp) and compiled twice:
// against the real fixed-function OpenGL (namespace plain) and, with FixedGLNames.h forced in, against
// the layer (namespace layer).
#pragma once

struct TFeatureScene {
    const char* Name;
    void (*Draw)();
};

namespace plain {
extern const TFeatureScene FeatureScenes[];
extern const int FeatureSceneCount;
} // namespace plain
namespace layer {
extern const TFeatureScene FeatureScenes[];
extern const int FeatureSceneCount;
} // namespace layer
