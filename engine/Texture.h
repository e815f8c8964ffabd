// The texture binding node: switches 2D texturing on for one unit and applies its environment, its
// coordinate generation and its picture, in that order; Restore switches texturing off again.
#pragma once

#include "engine/Texmap.h"
#include "engine/TextureAutoCoord.h"
#include "engine/TextureEnvironment.h"
#include "engine/Tree.h"

#include <cstdint>
#include <memory>

class TsgTexture : public TsgTree {
public:
    explicit TsgTexture(int32_t tag = 0) : TsgTree(tag) {}

    // The getters create a missing sub-node (a texmap receives this node's Tag). The texture owns its
    // sub-nodes; they are not children and Action applies them before the children.
    TsgTexmap* GetTexmap();
    TsgTextureAutoCoord* GetAutoCoord();
    TsgTextureEnvironment* GetEnvironment();
    void SetTexmap(std::unique_ptr<TsgTexmap> node) { Texmap = std::move(node); }
    void SetAutoCoord(std::unique_ptr<TsgTextureAutoCoord> node) { AutoCoord = std::move(node); }
    void SetEnvironment(std::unique_ptr<TsgTextureEnvironment> node) { Environment = std::move(node); }

    // Units 0 to 3 are selected; any other value selects none.
    void SetTextureUnit(uint8_t unit) { TextureUnit = unit; }
    uint8_t GetTextureUnit() const { return TextureUnit; }

    bool Action() override;
    bool Restore() override;

    // Before selecting its unit, switch 2D texturing off on every unit (the text canvas's font needs this).
    bool DisableAllUnits = false;

private:
    void SelectUnit() const;

    std::unique_ptr<TsgTexmap> Texmap;
    std::unique_ptr<TsgTextureAutoCoord> AutoCoord;
    std::unique_ptr<TsgTextureEnvironment> Environment;
    uint8_t TextureUnit = 0;
};
