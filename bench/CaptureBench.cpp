// Captures the whole demo (0 to its end mark) at 60 frames a second with vellum_capture, which
// prints where the time went (rendering, read-back, waiting for the encoder). The goal: half the time the
// demo lasts (61.8 s of 123.6 s, 7417 frames).
//
// On the 2-core machine it is developed on (llvmpipe on Mesa's 10-bit offscreen surface), measured with the
// load at 15 to 17 from other work, so the CPU seconds (user + sys, ffmpeg's included) say more than the
// wall:
//   before the filter thread: 206.6 s wall, 163.2 s CPU; the tool: rendering 181.0 s, read-back 19.6 s
//   with it:                  185.5 s wall, 166.3 s CPU; the tool: rendering 176.5 s, read-back  3.1 s
// On a quiet machine, the same day: 95.2 and 100.6 s wall (172.5 and 183.4 CPU s) with the filter thread,
// 91.4 and 98.8 s (162.9 and 181.4 CPU s) without it, run in turns: no gain beyond the noise in the wall.
// The goal is out of reach without other pictures: two cores give 123.6 CPU seconds in 61.8 s, and the
// drawing alone (no read-back, no encoder) took 119 (load 14 to 21); ffmpeg (x264 ultrafast from RGB) takes
// about 5.3 ms a frame more, 39 s (1.6 ms of it the conversion to 4:2:0), whatever its threads; the rest
// (read-back, filter, pipe) about 8 s. A sample of the whole run (perf, 199 Hz): llvmpipe's rasteriser
// threads 63 %, ffmpeg 25 %, the capture's own thread 12 %.
#include "contract/DemoFacts.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

// Runs the command once and reports its seconds as the iteration's time.
static double TimedRun(benchmark::State& state, const std::string& command) {
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) state.SkipWithError("vellum_capture failed");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds);
    return seconds;
}

static void BM_CaptureWholeDemoAt60Fps(benchmark::State& state) {
    const std::string command =
        std::string("cd '") + VELLUM_RUN_DIR +
        "' && ./vellum_capture --from 0 --to end --fps 60 --out /tmp/vellum-bench.mp4";
    for (auto _ : state) {
        const double seconds = TimedRun(state, command);
        state.counters["demo_seconds"] = kEndMarkTime / 100.0;
        state.counters["realtime_factor"] = kEndMarkTime / 100.0 / seconds;
    }
    std::remove("/tmp/vellum-bench.mp4");
}
BENCHMARK(BM_CaptureWholeDemoAt60Fps)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

// Release sizes: a short stretch (2 s from 60 s, 120 frames) at 1920x1080 with 2 x 2 samples and at
// 3840x2160 with 4 x 4, in one process or two (--jobs 2, joined). Seconds per frame; the whole show takes
// that times its frames, over the nodes of a cluster about that divided by their number (plus each
// segment's fast-forward, at most a few seconds, and the join).
static void BM_CaptureReleaseSize(benchmark::State& state) {
    const char* const sizes[] = {"--size 1920x1080 --supersample 2", "--size 3840x2160 --supersample 4"};
    const long jobs = state.range(1);
    const std::string command = std::string("cd '") + VELLUM_RUN_DIR +
                                "' && ./vellum_capture --from 6000 --to 6200 --fps 60 --quality lossless " +
                                sizes[state.range(0)] + (jobs > 1 ? " --jobs " + std::to_string(jobs) : "") +
                                " --out /tmp/vellum-bench-release.mkv 2>/dev/null";
    constexpr double kFrames = 120;
    for (auto _ : state) {
        const double seconds = TimedRun(state, command);
        state.counters["s_per_frame"] = seconds / kFrames;
        state.counters["whole_show_hours"] = seconds / kFrames * (kEndMarkTime * 0.6) / 3600.0;
    }
    std::remove("/tmp/vellum-bench-release.mkv");
}
BENCHMARK(BM_CaptureReleaseSize)
    ->ArgNames({"size", "jobs"})
    ->Args({0, 1})
    ->Args({0, 2})
    ->Args({1, 1})
    ->Args({1, 2})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
