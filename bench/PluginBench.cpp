// The CPU cost of one fxplug paint: six 20 x 20 tube sweeps (rings, frames, normals), with a bulge running
// so the section's slow path is taken; and the whole paint with its GL calls going nowhere (no context).
// Then the outside library vellum's two paints, whole frames on a real offscreen context.
#include "platform/DynamicLibrary.h"
#include "platform/Environment.h"
#include "plugins/PluginAbi.h"
#include "plugins/fxplug/FxPlug.h"
#include "plugins/fxplug/Tube.h"
#include "tests/support/GLTestContext.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>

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

// ---- vellum: the two paints on a real offscreen context ----
// llvmpipe is kept on the calling thread (LP_NUM_THREADS=0) so the benchmark's CPU time holds the whole
// frame, rasterisation included, whatever else the machine is running. Each iteration is one 800 x 600
// frame 4 cs after the last, cleared by the paint, with a burst every 96 cs as the script sends them.
namespace {

struct TVellumBench {
    TVellumBench() {
        SetEnvironmentValue("SDL_VIDEODRIVER", "offscreen", false);
        SetEnvironmentValue("LP_NUM_THREADS", "0", false);
        Gl = std::make_unique<TGLTestContext>();
        const std::filesystem::path previous = std::filesystem::current_path();
        std::filesystem::current_path(VELLUM_PLUGIN_RUN_DIR);
        void* library = LoadDynamicLibrary("vellum");
        std::filesystem::current_path(previous);
        if (!library) throw std::runtime_error(DynamicLibraryLastError());
        Init = reinterpret_cast<plugin_init_fn>(GetLibrarySymbol(library, PLUGIN_INIT_NAME));
        Signal = reinterpret_cast<plugin_signal_fn>(GetLibrarySymbol(library, PLUGIN_SIGNAL_NAME));
        Quill = reinterpret_cast<plugin_paint_fn>(GetLibrarySymbol(library, PLUGIN_PAINT_NAME));
        Ripping = reinterpret_cast<plugin_paint_fn>(GetLibrarySymbol(library, PLUGIN_PAINT_RIPPING_NAME));
        Init();
    }
    std::unique_ptr<TGLTestContext> Gl;
    plugin_init_fn Init = nullptr;
    plugin_signal_fn Signal = nullptr;
    plugin_paint_fn Quill = nullptr;
    plugin_paint_fn Ripping = nullptr;
};

TVellumBench& Vellum() {
    static TVellumBench bench;
    return bench;
}

void RunVellumPaint(benchmark::State& state, plugin_paint_fn TVellumBench::*paint, float setUp) {
    TVellumBench& v = Vellum();
    v.Signal(setUp);
    double time = 6144.0;
    for (auto _ : state) {
        if (static_cast<long>(time) % 96 == 0) v.Signal(50.0f);
        (v.*paint)(PLUGIN_FIRST_IN_FRAME, 4.0f, time);
        glFinish();
        time += 4.0;
    }
}

// Eight quills, as the script sets, with their glow pass, the core and sparks.
void BM_VellumQuillFrame(benchmark::State& state) {
    RunVellumPaint(state, &TVellumBench::Quill, 408.0f);
}
BENCHMARK(BM_VellumQuillFrame)->Unit(benchmark::kMillisecond);

// The sheet torn half open, ripples running.
void BM_VellumRippingFrame(benchmark::State& state) {
    RunVellumPaint(state, &TVellumBench::Ripping, 250.0f);
}
BENCHMARK(BM_VellumRippingFrame)->Unit(benchmark::kMillisecond);

} // namespace
