// Runtime benchmarks. Start-up is measured on the real program in the run directory, offscreen with
// silent audio: from launch to the first presented frame (VELLUM_FRAMES=1 ends it right there).
#include "contract/DemoFacts.h"
#include "contract/PartRegistry.h"
#include "platform/Audio.h"
#include "runtime/FramePass.h"
#include "sync/SyncModel.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

static void BM_MusicPositionQuery(benchmark::State& state) {
    AudioDevice::Initialize();
    AudioDevice::Start();
    auto stream = AudioDevice::CreateStreamFile(std::string(VELLUM_RUN_DIR) +
                                                "/" + kMusicFileName);
    stream->Play();
    for (auto _ : state)
        benchmark::DoNotOptimize(stream->GetPosition());
    AudioDevice::Free();
}
BENCHMARK(BM_MusicPositionQuery);

namespace {
class TIdlePart : public TDemoPartClass {};
} // namespace

// A script the size of a real demo: 24 parts, 16 channels of 200 dots, half the parts active.
static void BM_FramePass(benchmark::State& state) {
    TSyncDemo demo;
    demo.Channels.resize(16);
    for (auto& channel : demo.Channels) {
        for (int i = 0; i < 200; ++i) {
            TSyncDot dot;
            dot.SetQuantity(1);
            dot.Time = i * 60.0;
            dot.SetValue(0, 1.0f);
            channel.Dots.push_back(dot);
        }
    }
    TPartRegistry registry;
    const char* keys[] = {"m8x8",  "Back1",    "Front",     "Back2", "Speaker", "weffo",
                          "Vosk1", "KretsBak", "KretsFram", "white", "Quill1",  "Quill2"};
    for (const char* key : keys)
        registry.Add(key, std::make_unique<TIdlePart>());
    for (int i = 0; i < 24; ++i) {
        TPart part;
        part.Name = keys[i % 12];
        part.Start = (i % 2) ? 0 : 20000;
        part.Stop = 30000;
        part.SetChannelCount(2);
        part.SetChannelNumber(0, i % 16 + 1);
        part.SetChannelNumber(1, (i + 5) % 16 + 1);
        demo.Parts.push_back(part);
    }
    TFramePass pass(demo, registry);
    double time = 100.0;
    for (auto _ : state) {
        pass.Run(time, 1.6f);
        time += 1.6;
        if (time > 12000) time = 100.0;
    }
}
BENCHMARK(BM_FramePass);

static void BM_StartToFirstFrame(benchmark::State& state) {
    const std::string command =
        std::string("cd '") + VELLUM_RUN_DIR +
        "' && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy VELLUM_FRAMES=1 ./vellum_2 "
        "2>&1 >/dev/null";
    for (auto _ : state) {
        // The program reports the time from the start of its run to its first presented frame.
        double ms = -1.0;
        if (FILE* output = popen(command.c_str(), "r")) {
            char line[256];
            while (std::fgets(line, sizeof line, output)) {
                std::sscanf(line, "vellum: first frame presented %lf ms", &ms);
            }
            pclose(output);
        }
        if (ms < 0) state.SkipWithError("vellum_2 presented no frame");
        state.SetIterationTime(ms / 1000.0);
    }
}
BENCHMARK(BM_StartToFirstFrame)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
