// Plug-in frames through FixedGL on an ES 3.0 context, in each line form (with the ES draws, vertices and
// bytes uploaded per frame, from the layer's counters), against the shipped libraries on the fixed-function
// pipeline. Each frame ends with glFinish.
#include "platform/DynamicLibrary.h"
#include "platform/Environment.h"
#include "platform/GLContext.h"
#include "platform/Window.h"
#include "fixedgl/FixedGL.h"
#include "plugins/PluginAbi.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

extern "C" {
// These entry points are linked in under their own prefix. The shipped libraries are loaded at run
// time and searched by the PLUGIN_ names, so both kinds can be used in one program.
plugin_init_entry fxplug_fgl_dllinit;
plugin_paint_entry fxplug_fgl_dllpaintframe;
plugin_signal_entry vellum_fgl_dllsignal;
plugin_init_entry vellum_fgl_dllinit;
plugin_paint_entry vellum_fgl_dllpaintframe;
plugin_paint_entry vellum_fgl_dllpaintripping;
}

namespace {

// Owns one window and its GL context for a single benchmark call. Callers must check Ready before
// drawing.
class TBenchContext {
public:
    explicit TBenchContext(bool es) : Window(std::make_unique<TPlatformWindow>("fixedgl bench", 800, 600)) {
        Context = es ? CreateESContext(*Window) : CreateGLContext(*Window);
        // The order matters: the layer is initialised only once its context is current, and the
        // fixed-function case skips that step. If any step fails, Ready stays false.
        Ready =
            Context && MakeGLCurrent(Window.get(), Context) && (!es || FixedGLInit(GetGLProcAddress, 800, 600));
        Es = es;
    }
    ~TBenchContext() {
        // The layer is shut down while its context is still current, and only if its
        // initialisation succeeded. The window is a member, so it outlives this body and the
        // context's deletion.
        if (Es && Ready) FixedGLShutdown();
        MakeGLCurrent(nullptr, nullptr);
        DeleteGLContext(Context);
    }
    bool Ready = false;

private:
    std::unique_ptr<TPlatformWindow> Window;
    TGLContextHandle Context = nullptr;
    bool Es = false;
};

// One plug-in's entry points. Signal may be null and is then skipped; Init and Paint are called
// unchecked.
struct TPaint {
    plugin_init_fn Init;
    plugin_signal_fn Signal;
    plugin_paint_fn Paint;
};

// Through the layer, the benchmark's argument is the line form (TFixedGLLineForm).
void RunFrames(benchmark::State& state, bool es, const TPaint& paint) {
    // Set before the window exists, since SDL reads this variable when its video starts.
    SetEnvironmentValue("SDL_VIDEODRIVER", "offscreen", false);
    if (es) {
        // Read only here: the fixed-function benchmarks are registered without an argument.
        const auto form = static_cast<TFixedGLLineForm>(state.range(0));
        FixedGLSetLineForm(form);
        state.SetLabel(form == fglLinesPlain ? "plain lines" : "indexed lines");
    }
    // The library may call a benchmark function several times to settle its iteration count, so
    // each call gets a new context and runs Init again in it.
    TBenchContext context(es);
    if (!context.Ready) {
        state.SkipWithError("no context");
        return;
    }
    paint.Init();
    if (paint.Signal) paint.Signal(40.0f); // a burst: the sparks, and a drop on the sheet
    if (paint.Signal) paint.Signal(260.0f);
    double time = 0.0;
    // Taken after Init and the signals, so their work stays out of the per-frame figures.
    const TFixedGLCounters before = FixedGLGetCounters();
    for (auto _ : state) {
        paint.Paint(PLUGIN_FIRST_IN_FRAME, 1.667f, time);
        if (es)
            fgl_glFinish();
        else
            glFinish();
        // Steps by the same 1.667 passed as the delta, a sixtieth of a second in centiseconds:
        // after 60 frames time is about 100.
        time += 1.667;
    }
    if (!es) return;
    const TFixedGLCounters after = FixedGLGetCounters();
    // Divides each total by the iterations: 6000 draws over 300 frames are reported as 20.
    const auto perFrame = benchmark::Counter::kAvgIterations;
    state.counters["es_draws"] = benchmark::Counter(after.EsDraws - before.EsDraws, perFrame);
    state.counters["vertices"] = benchmark::Counter(after.Vertices - before.Vertices, perFrame);
    state.counters["upload_kB"] =
        benchmark::Counter((after.UploadedBytes - before.UploadedBytes) / 1024.0, perFrame);
}

// The handle is not closed, so the returned pointers stay valid after this function ends.
TPaint Shipped(const char* library, const char* paintName) {
    void* handle = LoadSystemLibrary(std::string(VELLUM_RUN_DIR) + "/" + LibraryFileName(library));
    if (!handle) return {nullptr, nullptr, nullptr};
    return {reinterpret_cast<plugin_init_fn>(GetLibrarySymbol(handle, PLUGIN_INIT_NAME)),
            reinterpret_cast<plugin_signal_fn>(GetLibrarySymbol(handle, PLUGIN_SIGNAL_NAME)),
            reinterpret_cast<plugin_paint_fn>(GetLibrarySymbol(handle, paintName))};
}

void BM_TubesThroughLayer(benchmark::State& state) {
    RunFrames(state, true, {fxplug_fgl_dllinit, nullptr, fxplug_fgl_dllpaintframe});
}
void BM_TubesFixedFunction(benchmark::State& state) {
    TPaint paint = Shipped("fxplug", PLUGIN_PAINT_NAME);
    // The tubes run through the layer passes no signal either, so both sides draw the same scene.
    paint.Signal = nullptr;
    RunFrames(state, false, paint);
}
void BM_QuillThroughLayer(benchmark::State& state) {
    RunFrames(state, true, {vellum_fgl_dllinit, vellum_fgl_dllsignal, vellum_fgl_dllpaintframe});
}
void BM_QuillFixedFunction(benchmark::State& state) {
    RunFrames(state, false, Shipped("vellum", PLUGIN_PAINT_NAME));
}
void BM_RippingThroughLayer(benchmark::State& state) {
    RunFrames(state, true, {vellum_fgl_dllinit, vellum_fgl_dllsignal, vellum_fgl_dllpaintripping});
}
void BM_RippingFixedFunction(benchmark::State& state) {
    RunFrames(state, false, Shipped("vellum", PLUGIN_PAINT_RIPPING_NAME));
}

// Each Arg becomes the line form that RunFrames reads. Real time also counts waiting for drawing
// done outside the benchmark's own thread.
BENCHMARK(BM_TubesThroughLayer)->Arg(fglLinesPlain)->Arg(fglLinesIndexed)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TubesFixedFunction)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QuillThroughLayer)->Arg(fglLinesPlain)->Arg(fglLinesIndexed)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QuillFixedFunction)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RippingThroughLayer)->Arg(fglLinesPlain)->Arg(fglLinesIndexed)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RippingFixedFunction)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
