// Plug-in frames through FixedGL on an ES 3.0 context (with the ES draws and bytes uploaded per frame),
// against the shipped libraries on the fixed-function pipeline. Each frame ends with glFinish.
#include "platform/DynamicLibrary.h"
#include "platform/Environment.h"
#include "platform/GLContext.h"
#include "platform/Window.h"
#include "fixedgl/FixedGL.h"
#include "plugins/PluginAbi.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

extern "C" {
plugin_init_entry fxplug_fgl_dllinit;
plugin_paint_entry fxplug_fgl_dllpaintframe;
plugin_signal_entry vellum_fgl_dllsignal;
plugin_init_entry vellum_fgl_dllinit;
plugin_paint_entry vellum_fgl_dllpaintframe;
plugin_paint_entry vellum_fgl_dllpaintripping;
}

namespace {

// ES calls counted on their way from the layer.
struct TCounts {
    long Draws = 0, Bytes = 0;
    void (*DrawArrays)(GLenum, GLint, GLsizei) = nullptr;
    void (*BufferData)(GLenum, GLsizeiptr, const void*, GLenum) = nullptr;
} Counts;

void CountedDrawArrays(GLenum mode, GLint first, GLsizei count) {
    ++Counts.Draws;
    Counts.DrawArrays(mode, first, count);
}

void CountedBufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage) {
    Counts.Bytes += static_cast<long>(size);
    Counts.BufferData(target, size, data, usage);
}

void* CountingProc(const char* name) {
    void* real = GetGLProcAddress(name);
    if (std::strcmp(name, "glDrawArrays") == 0) {
        Counts.DrawArrays = reinterpret_cast<decltype(Counts.DrawArrays)>(real);
        return reinterpret_cast<void*>(&CountedDrawArrays);
    }
    if (std::strcmp(name, "glBufferData") == 0) {
        Counts.BufferData = reinterpret_cast<decltype(Counts.BufferData)>(real);
        return reinterpret_cast<void*>(&CountedBufferData);
    }
    return real;
}

class TBenchContext {
public:
    explicit TBenchContext(bool es) : Window(std::make_unique<TPlatformWindow>("fixedgl bench", 800, 600)) {
        Context = es ? CreateESContext(*Window) : CreateGLContext(*Window);
        Ready =
            Context && MakeGLCurrent(Window.get(), Context) && (!es || FixedGLInit(CountingProc, 800, 600));
        Es = es;
    }
    ~TBenchContext() {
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

struct TPaint {
    plugin_init_fn Init;
    plugin_signal_fn Signal;
    plugin_paint_fn Paint;
};

void RunFrames(benchmark::State& state, bool es, const TPaint& paint) {
    SetEnvironmentValue("SDL_VIDEODRIVER", "offscreen", false);
    TBenchContext context(es);
    if (!context.Ready) {
        state.SkipWithError("no context");
        return;
    }
    paint.Init();
    if (paint.Signal) paint.Signal(40.0f); // a burst: the sparks, and a drop on the sheet
    if (paint.Signal) paint.Signal(260.0f);
    double time = 0.0;
    Counts.Draws = Counts.Bytes = 0;
    for (auto _ : state) {
        paint.Paint(PLUGIN_FIRST_IN_FRAME, 1.667f, time);
        if (es)
            fgl_glFinish();
        else
            glFinish();
        time += 1.667;
    }
    state.counters["es_draws"] =
        benchmark::Counter(static_cast<double>(Counts.Draws), benchmark::Counter::kAvgIterations);
    state.counters["upload_kB"] =
        benchmark::Counter(static_cast<double>(Counts.Bytes) / 1024.0, benchmark::Counter::kAvgIterations);
}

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

BENCHMARK(BM_TubesThroughLayer)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TubesFixedFunction)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QuillThroughLayer)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QuillFixedFunction)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RippingThroughLayer)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RippingFixedFunction)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
