// vellum_edit_reload_bench: what bringing the parts to the current time costs after a timeline edit, and
// what it would cost to bring only the parts an edit touches. A plain program (run it by hand, from the
// demo directory, default the build's): the show is started offscreen as the capture tool starts it.
//
// Measured, each the median of a few runs:
//   - the editor's own share: a dot moved in sync.nsk by TScriptEditor (rewrite, reload, lint);
//   - making and initialising all parts anew (what an edit mode reload does first);
//   - the fast-forward from 0 to times across the show with every part (what it does next);
//   - the same fast-forward with one part key's windows only: the cost of bringing only that part back;
//   - edit -> picture: a dot of a channel each part key listens to (or, for a key without dots, its
//     window's end) moved, at times across the whole show: the editor's rewrite, the lint, the script
//     loaded, every part made anew and brought to the time, the frame drawn and finished; median and worst
//     per key (what the edit mode does between letting go of a drag and presenting);
//   - a dragged dot's look (the panel's preview, one per drag step at most ten times a second while the
//     show plays): the same edits, the parts already at the time, only the touched ones made anew and
//     played through, the frame drawn; median and worst per key;
//   - with --no-draw, all of it again with the GL draw calls made no-ops: what the parts' own reckoning
//     costs, the floor of a fast-forward that does not draw (which the parts would have to agree to).
#include "contract/DemoFacts.h"
#include "edit/ScriptEditor.h"
#include "engine/Device.h"
#include "parts/Registration.h"
#include "platform/MessageBox.h"
#include "platform/OpenGL.h"
#include "platform/Stream.h"
#include "platform/Window.h"
#include "runtime/FastForward.h"
#include "runtime/FramePass.h"
#include "runtime/PartRestart.h"
#include "runtime/Show.h"
#include "sync/SyncLint.h"
#include "sync/SyncLoader.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Draw calls that do nothing: vertices and pixels are never processed; state calls still run.
void NoDrawing() {
    // The binding's names stand for its table's entries.
    glBegin = [](GLenum) {};
    glEnd = [] {};
    glDrawElements = [](GLenum, GLsizei, GLenum, const GLvoid*) {};
    glClear = [](GLbitfield) {};
}

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

struct TBench {
    TShow& Show;

    // New parts, as the edit mode's reload makes them.
    TPartRegistry Fresh(double& ms) {
        const Clock::time_point start = Clock::now();
        TPartRegistry parts;
        CreateAndInitParts(parts, RegisterDemoParts, Show.Context);
        ms = MsSince(start);
        return parts;
    }

    // Fresh parts brought to `time` through `demo`; the milliseconds of the fast-forward alone.
    double Forward(const TSyncDemo& demo, double time) {
        double made = 0.0;
        TPartRegistry parts = Fresh(made);
        TFramePass pass(demo, parts);
        TFastForward forward(pass);
        const Clock::time_point start = Clock::now();
        forward.RunTo(time, kEndMarkTime);
        glFinish();
        return MsSince(start);
    }

    // The edit mode's first steps with a script: the lint, then the script loaded.
    static std::unique_ptr<TMp3SyncTokenizer> Take(const std::string& text) {
        TMemoryStream lintStream(text.data(), text.size());
        size_t errors = 0;
        LintSyncScriptErrors(lintStream, 50, errors);
        if (errors != 0) std::printf("(the edit has lint errors)\n");
        TMemoryStream stream(text.data(), text.size());
        return std::make_unique<TMp3SyncTokenizer>(stream);
    }

    // What the edit mode does with an edited script at `time`: lint, load, new parts brought to the time,
    // the frame drawn. Milliseconds until the frame is finished.
    double EditToPicture(const std::string& text, double time) {
        const Clock::time_point start = Clock::now();
        const std::unique_ptr<TMp3SyncTokenizer> script = Take(text);
        TPartRegistry parts;
        CreateAndInitParts(parts, RegisterDemoParts, Show.Context);
        TFramePass pass(script->GetDemo(), parts);
        TFastForward forward(pass);
        forward.RunTo(time, kEndMarkTime);
        pass.Run(time, forward.DeltaTo(time));
        glFinish();
        return MsSince(start);
    }

    // What the edit mode does with a look at `time` while the show plays: the parts brought there through
    // `demo` first (not timed), then lint, load, the touched parts made anew and played through, the
    // frame drawn. Milliseconds until the frame is finished.
    double Look(const TSyncDemo& demo, const std::string& text, double time) {
        TPartRegistry parts;
        CreateAndInitParts(parts, RegisterDemoParts, Show.Context);
        TFramePass pass(demo, parts);
        TFastForward forward(pass);
        forward.RunTo(time, kEndMarkTime);
        pass.Run(time, forward.DeltaTo(time));
        forward.Ran(time);
        glFinish();
        const double next = time + FastForwardStepTime(1);

        const Clock::time_point start = Clock::now();
        const std::unique_ptr<TMp3SyncTokenizer> taken = Take(text);
        const TMp3SyncTokenizer& script = *taken;
        const std::vector<uint8_t> touched = FindTouchedParts(demo, script.GetDemo());
        const std::unique_ptr<TFramePass> caughtUp =
            RestartParts(parts, RegisterDemoParts, Show.Context, script.GetDemo(), touched, time, nullptr);
        TFramePass goesOn(script.GetDemo(), parts);
        goesOn.ContinueFrom(pass, *caughtUp);
        goesOn.Run(next, static_cast<float>(next - time));
        glFinish();
        return MsSince(start);
    }
};

// One edit that touches `key`: a dot of the first channel with dots that a window of the key listens to
// moved 12 cs later (or earlier, where later would pass its neighbour), else the key's first window's end
// moved 12 cs earlier. Empty when no edit is taken.
std::string EditFor(const std::string& text, const std::string& key, std::string& what) {
    TScriptEditor editor(text);
    const TSyncDemo& model = editor.GetModel();
    for (const TPart& part : model.Parts) {
        if (part.Name != key) continue;
        for (int32_t slot = 0; slot < part.ChannelCount; ++slot) {
            const int channel = part.GetChannelNumber(slot) - 1;
            if (channel < 0 || channel >= static_cast<int>(model.Channels.size())) continue;
            const std::vector<TSyncDot>& dots = model.Channels[static_cast<size_t>(channel)].Dots;
            for (int dot = 0; dot < static_cast<int>(dots.size()); ++dot) {
                for (double shift : {12.0, -12.0}) {
                    const double at = dots[static_cast<size_t>(dot)].Time;
                    if (!editor.MoveDot({channel, dot}, at + shift).Done) continue;
                    what = "dot " + std::to_string(dot) + " of channel " + std::to_string(channel + 1);
                    return editor.GetText();
                }
            }
        }
    }
    for (int i = 0; i < static_cast<int>(model.Parts.size()); ++i) {
        const TPart& part = model.Parts[static_cast<size_t>(i)];
        if (part.Name != key) continue;
        if (!editor.SetPartWindow(i, part.Start, part.Stop - 12.0).Done) break;
        what = "window end";
        return editor.GetText();
    }
    return {};
}

} // namespace

int main(int argc, char** argv) {
    const char* dir = VELLUM_RUN_DIR;
    bool draw = true;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-draw") == 0) {
            draw = false;
        } else if (argv[i][0] != '-') {
            dir = argv[i];
        } else {
            std::fprintf(stderr, "usage: vellum_edit_reload_bench [--no-draw] [DEMO_DIR]\n");
            return 2;
        }
    }
    if (chdir(dir) != 0) {
        std::perror(dir);
        return 1;
    }
    try {
        SetMessageReporter(StderrMessageReporter());
        Application::UseOffscreenVideo();
        TPlatformWindow window("vellum_edit_reload_bench", kScreenWidth, kScreenHeight);
        TShow show;
        StartShow(show, window, RegisterDemoParts);
        if (!draw) NoDrawing();
        TBench bench{show};
        const TSyncDemo& demo = show.Sync->GetDemo();
        constexpr int kRuns = 3;

        std::ifstream in(kSyncFileName, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<double> editMs;
        for (int run = 0; run < 9; ++run) {
            const Clock::time_point start = Clock::now();
            TScriptEditor editor(text);
            const double opened = MsSince(start);
            const Clock::time_point moved = Clock::now();
            editor.MoveDot({1, 3}, editor.GetModel().Channels[1].Dots[3].Time + 12);
            editMs.push_back(MsSince(moved));
            if (run == 0) std::printf("editor: open %.2f ms\n", opened);
        }
        std::printf("editor: move a dot (rewrite, reload, lint) %.2f ms\n", Median(editMs));

        std::vector<double> makeMs;
        for (int run = 0; run < kRuns; ++run) {
            double ms = 0.0;
            bench.Fresh(ms);
            makeMs.push_back(ms);
        }
        std::printf("all parts made and initialised: %.1f ms\n\n", Median(makeMs));

        std::printf("%-10s %12s\n", "to cs", "all parts ms");
        for (double time : {1000.0, 3000.0, 6000.0, 9000.0, 12396.0}) {
            std::vector<double> ms;
            for (int run = 0; run < kRuns; ++run)
                ms.push_back(bench.Forward(demo, time));
            std::printf("%-10.0f %12.1f\n", time, Median(ms));
        }

        // Each part key alone over the whole show: what restarting only the parts an edit touches would
        // cost at most (a dot touches the parts listening to its channel, a window its part).
        std::set<std::string> keys;
        for (const TPart& part : demo.Parts)
            keys.insert(part.Name);
        std::printf("\n%-12s %8s %22s\n", "part", "windows", "alone to the end, ms");
        for (const std::string& key : keys) {
            TSyncDemo alone = demo;
            alone.Parts.erase(std::remove_if(alone.Parts.begin(), alone.Parts.end(),
                                             [&key](const TPart& part) { return part.Name != key; }),
                              alone.Parts.end());
            std::vector<double> ms;
            for (int run = 0; run < kRuns; ++run)
                ms.push_back(bench.Forward(alone, kEndMarkTime));
            std::printf("%-12s %8zu %22.1f\n", key.c_str(), alone.Parts.size(), Median(ms));
        }
        // Edit -> picture, for each key at times across the whole show.
        std::vector<double> times;
        for (int i = 0; i < 10; ++i)
            times.push_back(100.0 + i * (kEndMarkTime - 100.0) / 9.0);
        std::printf("\nedit -> picture over %zu times from %.0f to %.0f cs\n", times.size(), times.front(),
                    times.back());
        std::printf("%-12s %-20s %10s %10s %12s %12s\n", "part", "edit", "median ms", "worst ms",
                    "look median", "look worst");
        std::vector<double> all, allLooks;
        for (const std::string& key : keys) {
            std::string what;
            const std::string edited = EditFor(text, key, what);
            if (edited.empty()) {
                std::printf("%-12s no edit taken\n", key.c_str());
                continue;
            }
            std::vector<double> ms, looks;
            for (double time : times) {
                ms.push_back(bench.EditToPicture(edited, time));
                looks.push_back(bench.Look(demo, edited, time));
            }
            all.insert(all.end(), ms.begin(), ms.end());
            allLooks.insert(allLooks.end(), looks.begin(), looks.end());
            std::printf("%-12s %-20s %10.1f %10.1f %12.1f %12.1f\n", key.c_str(), what.c_str(), Median(ms),
                        *std::max_element(ms.begin(), ms.end()), Median(looks),
                        *std::max_element(looks.begin(), looks.end()));
        }
        if (!all.empty()) {
            std::printf("%-12s %-20s %10.1f %10.1f %12.1f %12.1f\n", "(all)", "", Median(all),
                        *std::max_element(all.begin(), all.end()), Median(allLooks),
                        *std::max_element(allLooks.begin(), allLooks.end()));
        }

        TSyncDemo none = demo;
        none.Parts.clear();
        std::vector<double> ms;
        for (int run = 0; run < kRuns; ++run)
            ms.push_back(bench.Forward(none, kEndMarkTime));
        std::printf("%-12s %8d %22.1f\n", "(no part)", 0, Median(ms));
        show.Device->Deactivate();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench: %s\n", error.what());
        return 1;
    }
    return 0;
}
