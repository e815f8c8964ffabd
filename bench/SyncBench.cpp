// Loading speed of the sync script: a generated 1 MB script read from memory and from a file.
#include "platform/Stream.h"
#include "sync/SyncLoader.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

// Channels of dots and parts listening to them, written one block per line as demo makers write them.
std::string MakeScript(size_t bytes) {
    std::string script = "*CHANNELS {\n";
    int channels = 0;
    char line[160];
    while (script.size() < bytes * 3 / 4) {
        script += "*CHANNEL {\n";
        ++channels;
        for (int dot = 0; dot < 500; ++dot) {
            std::snprintf(line, sizeof line, "*DOT { *FRAME %d.25 *QUANTITY 2 *VALUE 1 %d *VALUE 2 -%d }\n",
                          dot * 37, dot % 1000, dot % 7);
            script += line;
        }
        script += "}\n";
    }
    script += "}\n*PARTS {\n";
    for (int part = 0; script.size() < bytes; ++part) {
        std::snprintf(
            line, sizeof line,
            "*PART { *NAME \"Back1\" *START %d *STOP %d *CHANNELS { *QUANTITY 1 *CHANNEL 1 %d } }\n",
            part * 100, part * 100 + 500, part % channels + 1);
        script += line;
    }
    script += "}\n";
    return script;
}

const std::string& Script() {
    static const std::string script = MakeScript(1 << 20);
    return script;
}

void BM_LoadSyncScriptFromMemory(benchmark::State& state) {
    const std::string& script = Script();
    TMemoryStream stream(script.data(), script.size());
    for (auto _ : state) {
        stream.SetPosition(0);
        TMp3SyncTokenizer loader(stream);
        benchmark::DoNotOptimize(loader.GetDemo().Parts.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(script.size()));
}
BENCHMARK(BM_LoadSyncScriptFromMemory)->Unit(benchmark::kMillisecond);

// The demo's way: by file name, read byte by byte through the file stream.
void BM_LoadSyncScriptFromFile(benchmark::State& state) {
    const std::string& script = Script();
    std::string path = "vellum_bench_sync.nsk";
    {
        TFileStream file(path, TFileMode::Create);
        file.WriteBuffer(script.data(), script.size());
    }
    for (auto _ : state) {
        TMp3SyncTokenizer loader(path);
        benchmark::DoNotOptimize(loader.GetDemo().Parts.data());
    }
    std::remove(path.c_str());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(script.size()));
}
BENCHMARK(BM_LoadSyncScriptFromFile)->Unit(benchmark::kMillisecond);

} // namespace
