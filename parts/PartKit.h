// Set-up the drawing parts share: the recipe of a part's texture node and the guards around a part's frame.
#pragma once

#include "engine/Texture.h"
#include "platform/OpenGL.h"

#include <cstdint>
#include <memory>

//----------------------------------------------------------------------------------------------------------
// [SECTION] Texture recipe

// How a part's picture becomes a texture node. Always linear and mipmapped.
struct TPartTextureRecipe {
    const char* FileName;
    int32_t Width, Height;   // 0 takes the picture's own size, rounded up to a power of two
    int32_t RequestedFormat; // GL_RGB, GL_RGBA or 0; a picture that loads replaces it by its own depth
    uint8_t Unit;
    bool WrapRepeat; // else clamped
    TsgTexEnvMode Environment;
};

// Builds the node with its picture, environment and an auto-coordinate node (every generation off until
// the caller sets one). AutoRestore is off on the node and its three sub-nodes: the texture stays bound and
// enabled after Action until the part calls Restore. A picture that cannot be loaded is reported and
// leaves an empty texture object, so the part still runs.
std::unique_ptr<TsgTexture> MakePartTexture(const TPartTextureRecipe& recipe);

// True while a paint reaches no pixel: the fast-forward plays frames through unseen with the rasteriser's
// discard on. A paint may then leave out work that only feeds its drawing, as long as it leaves behind the
// state a drawn paint would.
bool DrawingDiscarded();

//----------------------------------------------------------------------------------------------------------
// [SECTION] Frame guards

// Every attribute group of OpenGL 1.1 (GL_CURRENT_BIT to GL_SCISSOR_BIT): GL_ALL_ATTRIB_BITS as the 1.1
// headers had it. Today's headers make that 0xFFFFFFFF, which would save the multisample group as well.
constexpr GLbitfield kAllAttributeGroups = 0xFFFFF;

// A part's frame: every attribute group saved on entry and restored on exit, so the enables, blending,
// colour and texture state a part changes do not reach the next part. Matrices are not attributes: they
// stay as the part leaves them.
class TAttributeGuard {
public:
    TAttributeGuard() { glPushAttrib(kAllAttributeGroups); }
    ~TAttributeGuard() { glPopAttrib(); }
    TAttributeGuard(const TAttributeGuard&) = delete;
    TAttributeGuard& operator=(const TAttributeGuard&) = delete;
};

// The frame of a part that draws flat over the screen: within the saved attributes, face culling, depth
// testing and depth writes go off, after `clearMask` (0 for none) is cleared; the clear comes first because
// a depth clear obeys the depth mask. The pop on exit turns them back on.
class TFlatDrawGuard : public TAttributeGuard {
public:
    explicit TFlatDrawGuard(GLbitfield clearMask);
};
