// The stored-primitive layout of the figure model, shared by its generator and its tests.
#pragma once

#include <cstdint>

namespace FigureFormat {

constexpr int32_t kGroup = 2;
constexpr int32_t kClassPrimitive = 3;
constexpr uint32_t kTriangles = 1u << 0;
constexpr uint32_t kPositions3 = 1u << 4;
constexpr uint32_t kNormals = 1u << 6;
constexpr uint32_t kConstructed = 1u << 25; // every primitive made by the engine's constructor carries it
constexpr uint32_t kFormat = kTriangles | kPositions3 | kNormals | kConstructed;
constexpr int32_t kStride = 6; // x y z, nx ny nz
constexpr int kHeaderBytes = 16;
constexpr int kFieldBytes = 20; // stride, vertex count, index count, format, key time
// The speaker part shows the figure 400 units away with a 40 degree view.
constexpr float kHalfExtent = 100.0f;

} // namespace FigureFormat
