// The texture binding node: unit selection, the fixed order environment, coordinate generation, picture,
// and switching texturing off again.
#include "engine/Texture.h"

#include "engine/GLError.h"
#include "platform/OpenGL.h"

TsgTexmap* TsgTexture::GetTexmap() {
    if (!Texmap) Texmap = std::make_unique<TsgTexmap>(Tag);
    return Texmap.get();
}

TsgTextureAutoCoord* TsgTexture::GetAutoCoord() {
    if (!AutoCoord) AutoCoord = std::make_unique<TsgTextureAutoCoord>();
    return AutoCoord.get();
}

TsgTextureEnvironment* TsgTexture::GetEnvironment() {
    if (!Environment) Environment = std::make_unique<TsgTextureEnvironment>();
    return Environment.get();
}

void TsgTexture::SelectUnit() const {
    if (TextureUnit <= 3) glActiveTextureARB(GL_TEXTURE0_ARB + TextureUnit);
}

bool TsgTexture::Action() {
    CheckGLError("TsgTexture.Action_1");
    if (GLCaps.Multitexture) {
        if (DisableAllUnits) {
            GLint units = 0;
            glGetIntegerv(GL_MAX_TEXTURE_UNITS_ARB, &units);
            for (GLint i = 0; i < units; ++i) {
                glActiveTextureARB(GL_TEXTURE0_ARB + static_cast<GLenum>(i));
                glDisable(GL_TEXTURE_2D);
            }
        }
        SelectUnit();
    }
    CheckGLError("TsgTexture.Action_2");
    glEnable(GL_TEXTURE_2D);
    if (Environment) Environment->Action();
    CheckGLError("TsgTexture.Action_3");
    if (AutoCoord) AutoCoord->Action();
    CheckGLError("TsgTexture.Action_4");
    if (Texmap) Texmap->Action();
    CheckGLError("TsgTexture.Action_5");
    const bool result = CheckGLError("TsgTexture.Action_6") == 0;
    TsgTree::Action();
    CheckGLError("TsgTexture.Action_7");
    return result;
}

bool TsgTexture::Restore() {
    // From inside Action (AutoRestore set) the unit is still the selected one; a deferred Restore may come
    // after other units were selected, so it selects its own first.
    if (!AutoRestore && GLCaps.Multitexture) SelectUnit();
    glDisable(GL_TEXTURE_2D);
    return true;
}
