// The CPU cost of one fxplug paint: six 20 x 20 tube sweeps (rings, frames, normals), with a bulge running
// so the section's slow path is taken; and the whole paint with its GL calls going nowhere (no context).
#include "plugins/fxplug/FxPlug.h"
#include "plugins/fxplug/Tube.h"

#include <benchmark/benchmark.h>

namespace {

void PrepareState() {
    fxplug_reset_state();
    fxplug.time_ms = 2000.0f;
    dllsignal(50.0f);  // bulge from 2000 ms
    dllsignal(150.0f); // slide in from 2000 ms
    fxplug.time_ms = 2400.0f;
}

void BM_SixTubeSweeps(benchmark::State& state) {
    PrepareState();
    const vec3 up{0.0f, 1.0f, 0.0f};
    for (auto _ : state) {
        for (int tube = 0; tube < 6; ++tube) {
            tube_build_vertices(20, 20, tube_path, tube_section, &up);
            tube_build_normals(20, 20);
        }
        benchmark::DoNotOptimize(tube_normals[399]);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 6 * 722);
}
BENCHMARK(BM_SixTubeSweeps);

// Without a current context the GL calls are dispatched to no-ops: what is left is the sweeps plus the
// cost of issuing 6 x 722 x 3 normal/vertex pairs.
void BM_PaintFrameWithoutContext(benchmark::State& state) {
    PrepareState();
    double time = 240.0;
    for (auto _ : state) {
        dllpaintframe(0, 2.0f, time);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 6 * 722);
}
BENCHMARK(BM_PaintFrameWithoutContext);

} // namespace
