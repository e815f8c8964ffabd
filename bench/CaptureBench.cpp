// Captures the whole demo (0 to its end mark) at 60 frames a second with vellum_capture, which
// prints where the time went (rendering, read-back, waiting for the encoder). The goal: less time than the
// demo lasts.
#include "contract/DemoFacts.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

static void BM_CaptureWholeDemoAt60Fps(benchmark::State& state) {
    const std::string command =
        std::string("cd '") + VELLUM_RUN_DIR +
        "' && ./vellum_capture --from 0 --to end --fps 60 --out /tmp/vellum-bench.mp4";
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (std::system(command.c_str()) != 0) state.SkipWithError("vellum_capture failed");
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        state.counters["demo_seconds"] = kEndMarkTime / 100.0;
        state.counters["realtime_factor"] = kEndMarkTime / 100.0 / seconds;
    }
    std::remove("/tmp/vellum-bench.mp4");
}
BENCHMARK(BM_CaptureWholeDemoAt60Fps)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
