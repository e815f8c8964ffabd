// A primitive whose vertices are interpolated between key frames, each frame itself a stored primitive.
#pragma once

#include "engine/Primitive.h"

#include <memory>
#include <vector>

class TsgAnimPrimitive : public TsgPrimitive {
public:
    explicit TsgAnimPrimitive(int32_t tag = 0);

    // Stored form: [chunk header 2/4/0 when withHeader] AnimMode (1 byte), frame count, then each frame as a
    // complete chunk (class code 3 or 4). Any other class code raises EDemoError.
    void LoadFromStream(TStream& stream, bool withHeader) override;
    bool SaveToStream(TStream& stream, bool withHeader) override;
    bool Action() override;

    // The first frame gives the node its format and vertex count. Frames are kept in the order added.
    void AddFrame(std::unique_ptr<TsgPrimitive> frame);
    // nullptr when the index is out of range.
    TsgPrimitive* GetFrame(int index) const;
    int FrameCount() const { return static_cast<int>(Frames.size()); }
    void SetAnimMode(uint8_t value) { AnimMode = value; }
    uint8_t GetAnimMode() const { return AnimMode; }

    void UpdateFrame();
    void UpdateAnimation();
    virtual float* CurrentVertex(int32_t index);
    virtual float* CurrentNormal(int32_t index);

    bool FrameValid = false;
    uint32_t CurrentTime = 0;

private:
    void Load(TStream& stream, bool withHeader, int depth);
    void CopyFrame(TsgPrimitive& frame);
    void Interpolate(TsgPrimitive& a, TsgPrimitive& b);

    std::vector<std::unique_ptr<TsgPrimitive>> Frames;
    // 0: recompute flat normals after each update; 2: interpolate normals; other: leave normals alone.
    uint8_t AnimMode = 2;
};
