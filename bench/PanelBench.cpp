// What the timeline panel adds to a frame: an 800 x 600 frame cleared and finished (glFinish), with and
// without the panel drawn over it, on the shipped script, the whole show in view and zoomed to 20 s.
// Usage: vellum_panel_bench [RUN_DIR] (default: the build's run directory).
#include "panel/TimelinePanel.h"

#include "platform/Timer.h"
#include "platform/Window.h"
#include "tests/support/GLTestContext.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

class TStillHost : public TEditPanelHost {
public:
    double PanelTime() override { return 6000.0; }
    void PanelSeek(double) override {}
    void PanelTakeScript(const std::string&) override {}
};

double Median(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

double Worst(const std::vector<double>& ms) {
    return *std::max_element(ms.begin(), ms.end());
}

// ms of each of `count` frames: cleared, the panel drawn when `panel` is given, finished.
std::vector<double> Frames(TTimelinePanel* panel, int count) {
    std::vector<double> ms;
    for (int i = 0; i < count; ++i) {
        const int64_t start = ReadPerformanceCounter();
        glClear(GL_COLOR_BUFFER_BIT);
        if (panel) panel->Draw();
        glFinish();
        ms.push_back(double(ReadPerformanceCounter() - start) * 1000.0 / double(ReadPerformanceFrequency()));
    }
    return ms;
}

} // namespace

int main(int argc, char** argv) {
    const std::string dir = argc > 1 ? argv[1] : VELLUM_RUN_DIR;
    std::ifstream file(dir + "/sync.nsk", std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    Application::UseOffscreenVideo();
    if (!Application::InitializeVideo()) {
        std::fprintf(stderr, "no video: %s\n", Application::VideoError().c_str());
        return 1;
    }
    TGLTestContext gl;
    TStillHost host;
    // No music: the bench measures drawing, not the loudness worker.
    TTimelinePanel panel(gl.GetWindow(), host, dir + "/sync.nsk", text.str(), "");
    panel.SetShown(true);
    constexpr int kFrames = 300;
    Frames(&panel, 20); // warm-up
    const std::vector<double> without = Frames(nullptr, kFrames);
    const std::vector<double> with = Frames(&panel, kFrames);
    std::printf("ms a frame (%d frames, cleared and finished)  median  worst\n", kFrames);
    std::printf("without the panel                            %6.2f  %6.2f\n", Median(without),
                Worst(without));
    std::printf("with the panel (view 0 to 20 s)              %6.2f  %6.2f\n", Median(with), Worst(with));
    return 0;
}
