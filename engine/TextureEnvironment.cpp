// The texture environment node: the environment mode and, for the combine modes, the combiner settings.
#include "engine/TextureEnvironment.h"

#include "engine/GLError.h"
#include "platform/OpenGL.h"

#include <algorithm>

namespace {

// The GL value of a mode code; 0 for codes that set no mode.
GLint ModeValue(uint8_t code) {
    // No GL mode listed here has the value 0, so Action can use 0 as the sign to leave the mode
    // alone.
    switch (code) {
    case emReplace:
        return GL_REPLACE;
    case emDecal:
        return GL_DECAL;
    case emModulate:
        return GL_MODULATE;
    case emBlend:
        return GL_BLEND;
    case emAdd:
        return GL_ADD;
    case emCombine:
        return GL_COMBINE_EXT;
    case emCombine4:
        return GL_COMBINE4_NV;
    default:
        return 0;
    }
}

} // namespace

TsgTextureEnvironment::TsgTextureEnvironment(int32_t tag) : TsgTree(tag) {
    // The four-slot extension is tested first, so it wins where both are present. GLCaps is read
    // only at construction and must be filled before the node is made.
    if (GLCaps.NV_texture_env_combine4)
        SetCombinerCount(4);
    else if (GLCaps.EXT_texture_env_combine)
        SetCombinerCount(3);
}

void TsgTextureEnvironment::SetCombinerCount(int32_t count) {
    // A negative count would turn into a huge size_t in the cast below.
    CombinerCount = std::max(count, 0);
    const size_t n = static_cast<size_t>(CombinerCount);
    // All four arrays get the same length; slots that remain keep their values and new ones start
    // at 0.
    for (auto* values :
         {&Combiners.RGBSources, &Combiners.RGBOperands, &Combiners.AlphaSources, &Combiners.AlphaOperands})
        values->resize(n, 0);
}

bool TsgTextureEnvironment::Action() {
    CheckGLError("TsgTextureEnvironment.Action");
    // An unknown code leaves the mode that GL already has in force.
    if (const GLint mode = ModeValue(Mode)) glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, mode);
    if (Mode == emCombine || Mode == emCombine4) {
        const TsgTexCombiners& c = Combiners;
        // The arrays are public: never index past the shortest of them.
        const size_t slots = std::min(
            {c.RGBSources.size(), c.RGBOperands.size(), c.AlphaSources.size(), c.AlphaOperands.size()});
        // The GL names of a slot's settings are consecutive, so adding the index reaches the next
        // slot: index 2 turns GL_SOURCE0_RGB_EXT into the third source.
        for (size_t i = 0; i < slots; ++i) {
            const GLenum slot = static_cast<GLenum>(i);
            glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB_EXT + slot, c.RGBSources[i]);
            glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB_EXT + slot, c.RGBOperands[i]);
            glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA_EXT + slot, c.AlphaSources[i]);
            glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA_EXT + slot, c.AlphaOperands[i]);
        }
        // Scales and combine functions belong to the whole unit, not to a slot, and are sent even
        // when there are no slots.
        glTexEnvi(GL_TEXTURE_ENV, GL_RGB_SCALE_EXT, c.RGBScale);
        glTexEnvi(GL_TEXTURE_ENV, GL_ALPHA_SCALE, c.AlphaScale);
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_EXT, c.CombineRGB);
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA_EXT, c.CombineAlpha);
    }
    // Taken before the children are visited, so the result covers this node's own settings.
    const bool result = CheckGLError("TsgTextureEnvironment.Action") == 0;
    TsgTree::Action();
    CheckGLError("TsgTextureEnvironment.Action");
    return result;
}
