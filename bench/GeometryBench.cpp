// Geometry benchmarks on a model the size of the demo's figure (5760 triangles); no GL needed.
#include "engine/AnimPrimitive.h"
#include "engine/Primitive.h"
#include "parts/Grid.h"
#include "platform/Stream.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

constexpr int ModelVertices = 5760 * 3;

std::unique_ptr<TsgPrimitive> MakeModel(uint32_t keyTime, float phase) {
    auto model = std::make_unique<TsgPrimitive>();
    model->SetFormat(PrimitiveFormat::Triangles | PrimitiveFormat::Position3 | PrimitiveFormat::Normal);
    model->SetVertexCount(ModelVertices);
    for (int v = 0; v < ModelVertices; ++v)
        model->SetPosition(v, std::sin(v * 0.1f + phase) * 100, std::cos(v * 0.07f) * 100, float(v % 37));
    model->ComputeNormals();
    model->KeyTime = keyTime;
    return model;
}

} // namespace

// Start-up cost of the speaker's model: the stored form read from memory.
static void BM_LoadModel(benchmark::State& state) {
    TMemoryStream stored;
    MakeModel(0, 0)->SaveToStream(stored, true);
    for (auto _ : state) {
        stored.SetPosition(0);
        TsgPrimitive model;
        model.LoadFromStream(stored, true);
        benchmark::DoNotOptimize(model.Data.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * stored.GetSize());
}
BENCHMARK(BM_LoadModel);

// Per frame: the grid rewrites 1600 texture-coordinate pairs.
static void BM_GridTexCoords(benchmark::State& state) {
    T8x8 part;
    part.Columns = part.Rows = 40;
    part.Grid = std::make_unique<TsgPrimitive>();
    part.Grid->UseTexCoords2();
    part.Grid->SetVertexCount(1600);
    double time = 0;
    for (auto _ : state) {
        part.UpdateTexCoords(time += 1.7);
        benchmark::DoNotOptimize(part.Grid->Data.data());
    }
}
BENCHMARK(BM_GridTexCoords);

// One key-frame update of the whole figure, interpolated normals (mode 2) or recomputed ones (mode 0).
static void BM_AnimUpdate(benchmark::State& state) {
    TsgAnimPrimitive anim;
    anim.SetAnimMode(uint8_t(state.range(0)));
    anim.AddFrame(MakeModel(0, 0));
    anim.AddFrame(MakeModel(100, 1));
    uint32_t time = 0;
    for (auto _ : state) {
        anim.CurrentTime = 1 + (time++ % 99);
        anim.FrameValid = false;
        anim.UpdateAnimation();
        benchmark::DoNotOptimize(anim.Data.data());
    }
}
BENCHMARK(BM_AnimUpdate)->Arg(2)->Arg(0);
BENCHMARK_MAIN();
