// Set-up the drawing parts share.
#include "parts/PartKit.h"

#include "platform/Log.h"

// Builds a part's texture node at set-up; at paint time, tells whether drawing is seen and sets
// the flat state that the base guard's pop undoes.
std::unique_ptr<TsgTexture> MakePartTexture(const TPartTextureRecipe& recipe) {
    auto texture = std::make_unique<TsgTexture>();
    texture->SetTextureUnit(recipe.Unit);
    TsgTexmap* texmap = texture->GetTexmap();
    // Set before the load, which replaces it with the loaded picture's own format.
    texmap->PixelFormat = recipe.RequestedFormat;
    if (!texmap->LoadFromFile(recipe.FileName, recipe.Width, recipe.Height))
        Log("parts", "cannot load picture %s", recipe.FileName);
    texmap->SetLinearFilter(true);
    texmap->SetWrapRepeat(recipe.WrapRepeat);
    texmap->Prepare();
    TsgTextureEnvironment* environment = texture->GetEnvironment();
    environment->SetMode(recipe.Environment);
    texture->SetAutoRestore(false);
    texmap->SetAutoRestore(false);
    texture->GetAutoCoord()->SetAutoRestore(false);
    environment->SetAutoRestore(false);
    return texture;
}

bool DrawingDiscarded() {
    // The capability is tested first: a GL without the discard would raise GL_INVALID_ENUM on the
    // query.
    return GLCaps.RasterizerDiscard && glIsEnabled(GL_RASTERIZER_DISCARD) == GL_TRUE;
}

TFlatDrawGuard::TFlatDrawGuard(GLbitfield clearMask) {
    if (clearMask) glClear(clearMask);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    // Matters once a part re-enables the depth test; without the test GL writes no depth.
    glDepthMask(GL_FALSE);
}
