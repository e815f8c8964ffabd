// The texture-coordinate generation node: per coordinate a switch, a mode and, for s and t, a plane.
#include "engine/TextureAutoCoord.h"

#include "engine/GLError.h"
#include "platform/OpenGL.h"

namespace {

void ApplyCoordinate(GLenum coordinate, GLenum enableSwitch, bool generate, uint8_t mode,
                     const TsgVector* plane) {
    if (!generate) {
        glDisable(enableSwitch);
        return;
    }
    glEnable(enableSwitch);
    // The plane has three coefficients; the fourth (the constant term) is 0.
    const GLfloat coefficients[4] = {plane ? plane->x : 0.0f, plane ? plane->y : 0.0f,
                                     plane ? plane->z : 0.0f, 0.0f};
    switch (mode) {
    case gmObjectLinear:
        glTexGenf(coordinate, GL_TEXTURE_GEN_MODE, static_cast<GLfloat>(GL_OBJECT_LINEAR));
        if (plane) glTexGenfv(coordinate, GL_OBJECT_PLANE, coefficients);
        break;
    case gmEyeLinear:
        glTexGenf(coordinate, GL_TEXTURE_GEN_MODE, static_cast<GLfloat>(GL_EYE_LINEAR));
        if (plane) glTexGenfv(coordinate, GL_EYE_PLANE, coefficients);
        break;
    case gmSphereMap:
        glTexGenf(coordinate, GL_TEXTURE_GEN_MODE, static_cast<GLfloat>(GL_SPHERE_MAP));
        break;
    default:
        break;
    }
}

} // namespace

bool TsgTextureAutoCoord::Action() {
    // Eye planes are transformed by the current model-view matrix when set: take them against identity.
    glPushMatrix();
    glLoadIdentity();
    ApplyCoordinate(GL_S, GL_TEXTURE_GEN_S, GenS, ModeS, &PlaneS);
    ApplyCoordinate(GL_T, GL_TEXTURE_GEN_T, GenT, ModeT, &PlaneT);
    ApplyCoordinate(GL_R, GL_TEXTURE_GEN_R, GenR, ModeR, nullptr);
    ApplyCoordinate(GL_Q, GL_TEXTURE_GEN_Q, GenQ, ModeQ, nullptr);
    glPopMatrix();
    const bool result = CheckGLError("TsgTextureAutoCoord.Action") == 0;
    TsgTree::Action();
    return result;
}
