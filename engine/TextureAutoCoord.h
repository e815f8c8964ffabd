// The texture-coordinate generation node: object-linear, eye-linear or sphere-map generation per
// coordinate, eye planes taken relative to an identity matrix.
#pragma once

#include "engine/Tree.h"

#include <cstdint>

// Generation mode codes; any other code turns generation on without choosing a mode.
enum TsgTexGenMode : uint8_t {
    gmObjectLinear = 0, // with the coordinate's object plane (s and t)
    gmEyeLinear = 1,    // with the coordinate's eye plane (s and t)
    gmSphereMap = 2,
};

class TsgTextureAutoCoord : public TsgTree {
public:
    explicit TsgTextureAutoCoord(int32_t tag = 0) : TsgTree(tag) {}

    // Mode setters take any code, TsgTexGenMode or not.
    void SetModeS(uint8_t code) { ModeS = code; }
    void SetModeT(uint8_t code) { ModeT = code; }
    void SetGenS(bool value) { GenS = value; }
    void SetGenT(bool value) { GenT = value; }
    bool Action() override;

    // Written directly by users; modes hold TsgTexGenMode codes (a fresh node: object linear, all off).
    // Planes are (a, b, c) with a fourth coefficient of 0; only s and t pass theirs to GL.
    bool GenQ = false, GenS = false, GenR = false, GenT = false;
    uint8_t ModeQ = 0, ModeR = 0, ModeS = 0, ModeT = 0;
    TsgVector PlaneS, PlaneT, PlaneR, PlaneQ;
};
