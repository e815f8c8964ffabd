// The show's page (vellum.html): plays the demo with its music, started by the page after a click; with
// ?time=T (centiseconds, as the capture tool's --time) it draws the show's frame at T, reached by playing
// the frame pass through as a straight run would, without sound, and marks the page done.
// ?time=T&frames=N then draws N frames more, for measurements. Each frame shown adds FixedGL's counts for it
// to the page's figures (window.vellumFigures: esDraws, instances, vertices, uploadedBytes, variantCompiles,
// queries; the first frame's include the start-up after the layer's own and the fast-forward).
#include "contract/DemoFacts.h"
#include "engine/Device.h"
#include "fixedgl/FixedGL.h"
#include "fixedgl/FixedGLSource.h"
#include "parts/Registration.h"
#include "platform/OpenGL.h"
#include "platform/OpenGLTable.h"
#include "platform/Stream.h"
#include "platform/Timer.h"
#include "platform/Window.h"
#include "platform/web/WebPage.h"
#include "runtime/DemoDriver.h"
#include "runtime/FastForward.h"
#include "runtime/FramePass.h"
#include "runtime/Show.h"
#include "sync/SyncLint.h"
#include "sync/SyncLoader.h"

#include <cmath>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace {

// Everything the frame on the page was drawn with. It stays after main returns: the canvas keeps showing the
// frame only while its context lives.
struct TMoment {
    TPlatformWindow Window{"vellum", kScreenWidth, kScreenHeight};
    TShow Show;
};
std::unique_ptr<TMoment> Moment;

// The layer's counts for the frames shown, each frame's added to the page's figures as it is shown.
class TFrameCounts {
public:
    // From now on (the show started).
    void Start() { Last = FixedGLGetCounters(); }
    void Shown() {
        const TFixedGLCounters now = FixedGLGetCounters();
        KeepPageFigure("esDraws", now.EsDraws - Last.EsDraws);
        KeepPageFigure("instances", now.Instances - Last.Instances);
        KeepPageFigure("vertices", now.Vertices - Last.Vertices);
        KeepPageFigure("uploadedBytes", now.UploadedBytes - Last.UploadedBytes);
        KeepPageFigure("variantCompiles", now.VariantCompiles - Last.VariantCompiles);
        KeepPageFigure("queries", now.Queries - Last.Queries);
        Last = now;
    }

private:
    TFixedGLCounters Last = {};
};
TFrameCounts FrameCounts;

// Draws the frame at `text` centiseconds; the error text, empty when it was drawn.
std::string DrawMoment(const std::string& text) {
    char* end = nullptr;
    double time = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !std::isfinite(time) || time < 0)
        return "?time= takes a time in centiseconds from 0 on, not \"" + text + "\"";
    if (IsPastTheEnd(time)) time = FastForwardLastStepTime(kEndMarkTime);
    Moment = std::make_unique<TMoment>();
    TMoment& m = *Moment;
    StartShow(m.Show, m.Window, RegisterDemoParts);
    FrameCounts.Start();
    TFramePass& pass = *m.Show.Pass;
    TFastForward forward(pass);
    forward.RunTo(time, kEndMarkTime);
    pass.Run(time, forward.DeltaTo(time));
    glFinish();
    m.Show.Device->Present();
    FrameCounts.Shown();
    forward.Ran(time);
    // For measurements (&frames=N): N frames more as a straight 60 fps run goes on from T, each shown, with
    // the time each took to draw (the pass and glFinish) kept in the page.
    std::string frames;
    if (GetPageQuery("frames", frames)) {
        const long count = std::strtol(frames.c_str(), nullptr, 10);
        for (long n = 1; n <= count; ++n) {
            const double next = time + FastForwardStepTime(n);
            if (IsPastTheEnd(next)) break;
            const int64_t start = ReadPerformanceCounter();
            pass.Run(next, forward.DeltaTo(next));
            glFinish();
            KeepPageFigure("drawMs",
                           (ReadPerformanceCounter() - start) * 1000.0 / ReadPerformanceFrequency());
            m.Show.Device->Present();
            FrameCounts.Shown();
            forward.Ran(next);
        }
    }
    return {};
}

// The page's GL is FixedGL over WebGL 2: every GL and GLU name the program and the linked plug-ins use
// comes from it. Each read of WebGL's error flag waits for the GPU process: once a second is enough to
// see one. Expanded lines go in FixedGL's indexed form, its default; ?lines=plain picks the other, for
// measurements (bench/web/measure-page.mjs --query lines=plain).
void DrawThroughFixedGL() {
    FixedGLSetEsErrorInterval(1000);
    std::string lines;
    GetPageQuery("lines", lines);
    if (lines == "plain") FixedGLSetLineForm(fglLinesPlain);
    UseGLSource(FixedGLSource());
}

// The script's lint errors on the page, as the edit mode shows them over the show: a damaged script still
// plays (black where no part runs), but the page says why. A missing script is the driver's to report.
void ShowLintErrors() {
    constexpr size_t kShown = 20;
    size_t count = 0;
    std::vector<TSyncFinding> errors;
    try {
        TFileStream script(kSyncFileName, TFileMode::OpenRead);
        errors = LintSyncScriptErrors(script, kShown, count);
    } catch (const std::exception&) {
        return;
    }
    std::string notes;
    for (const TSyncFinding& error : errors)
        notes +=
            std::string(kSyncFileName) + ":" + std::to_string(error.Line) + ": error: " + error.Text + "\n";
    if (count > errors.size())
        notes += "and " + std::to_string(count - errors.size()) + " more (vellum_sync lint lists them all)\n";
    if (!notes.empty()) ShowPageNotes(notes);
}

} // namespace

int main() {
    DrawThroughFixedGL();
    ShowLintErrors();
    std::string time;
    if (GetPageQuery("time", time)) {
        std::string error;
        try {
            error = DrawMoment(time);
        } catch (const std::exception& e) {
            error = e.what();
        }
        MarkPageDone(error);
        return error.empty() ? 0 : 1;
    }
    SetPageState("playing");
    TDemoDriver driver(RegisterDemoParts);
    bool started = false;
    driver.SetPresentObserver([&started](double time) {
        KeepPageShowTime(time);
        if (started)
            FrameCounts.Shown();
        else
            FrameCounts.Start();
        started = true;
    });
    const int status = driver.Run(); // until Escape; an error has been shown on the page
    SetPageState("ended");
    MarkPageDone("");
    return status;
}
