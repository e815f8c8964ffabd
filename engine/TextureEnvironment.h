// The texture environment node: how the texture and the fragment colour combine on the active unit,
// with the combiner settings of the combine extensions.
#pragma once

#include "engine/Tree.h"

#include <cstdint>
#include <vector>

// Combiner settings; the four arrays hold one element per argument slot.
struct TsgTexCombiners {
    std::vector<int32_t> RGBSources;
    std::vector<int32_t> RGBOperands;
    std::vector<int32_t> AlphaSources;
    std::vector<int32_t> AlphaOperands;
    int32_t RGBScale = 0;
    int32_t AlphaScale = 0;
    int32_t CombineRGB = 0;
    int32_t CombineAlpha = 0;
};

// Environment mode codes; any other code sets no mode.
enum TsgTexEnvMode : uint8_t {
    emReplace = 0,
    emDecal = 1,
    emModulate = 2,
    emBlend = 3,
    emAdd = 4,
    emCombine = 5,  // GL_EXT_texture_env_combine, with the combiner settings
    emCombine4 = 6, // GL_NV_texture_env_combine4, with the combiner settings
};

class TsgTextureEnvironment : public TsgTree {
public:
    // Reads the extension flags: construct with a context current. Four argument slots with
    // GL_NV_texture_env_combine4, three with GL_EXT_texture_env_combine, none otherwise.
    explicit TsgTextureEnvironment(int32_t tag = 0);

    // A TsgTexEnvMode; the parameter takes any code so that others can be stored (they set no mode).
    void SetMode(uint8_t code) { Mode = code; }
    // Resizes the four arrays, keeping existing elements; a negative count counts as 0.
    void SetCombinerCount(int32_t count);
    bool Action() override;

    uint8_t GetMode() const { return Mode; }
    int32_t GetCombinerCount() const { return CombinerCount; }

    TsgTexCombiners Combiners; // written directly by users

private:
    uint8_t Mode = emDecal;
    int32_t CombinerCount = 0;
};
