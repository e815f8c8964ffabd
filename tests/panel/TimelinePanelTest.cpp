// The panel draws in its band at the bottom and nowhere else, gives back the GL state it found, and turns the
// window's pointer input into the host's seek and the script editor's edits.
#include "panel/TimelinePanel.h"

#include "platform/Window.h"
#include "tests/support/GLTestContext.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

class TRecordingHost : public TEditPanelHost {
public:
    double PanelTime() override { return Time; }
    void PanelSeek(double time) override { Seeks.push_back(time); }
    void PanelTakeScript(const std::string& text) override { Taken.push_back(text); }

    double Time = 100.0;
    std::vector<double> Seeks;
    std::vector<std::string> Taken;
};

const char* const kScript =
    "*CHANNELS {\n*CHANNEL {\n*DOT { *FRAME 48 *QUANTITY 1 *VALUE 1 300 }\n}\n}\n"
    "*PARTS {\n*PART { *NAME Back1 *START 0 *STOP 6000 *CHANNELS { *QUANTITY 1 *CHANNEL 1 1 } }\n}\n";

std::string ScratchFile(const char* name, const std::string& bytes) {
    const std::string path = std::string(::testing::TempDir()) + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// The fraction of pixels in rows [from, to) (counted from the top) that are not black.
double Painted(const std::vector<unsigned char>& pixels, int from, int to) {
    size_t lit = 0;
    for (int y = from; y < to; ++y) {
        for (int x = 0; x < 800; ++x) {
            const unsigned char* p = &pixels[size_t((599 - y) * 800 + x) * 4];
            lit += (p[0] | p[1] | p[2]) != 0;
        }
    }
    return double(lit) / double((to - from) * 800);
}

std::vector<unsigned char> Frame(TTimelinePanel& panel) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    panel.Draw();
    std::vector<unsigned char> pixels(800 * 600 * 4);
    glReadPixels(0, 0, 800, 600, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

} // namespace

TEST(TimelinePanel, DrawsItsBandKeepsTheGLStateAndSeeksAndMovesDotsFromThePointer) {
    TGLTestContext gl;
    TRecordingHost host;
    const std::string script = ScratchFile("panel.nsk", kScript);
    ScratchFile("panel.nsk.grid", "bpm 125\nphase 0\n");
    TTimelinePanel panel(gl.GetWindow(), host, script, kScript, "no such music.mp3");

    // Hidden, it draws nothing.
    EXPECT_EQ(Painted(Frame(panel), 0, 600), 0.0);
    panel.SetShown(true);
    glMatrixMode(GL_PROJECTION);
    glEnable(GL_DEPTH_TEST);
    std::vector<unsigned char> pixels = Frame(panel);
    const int top = 600 - int(TTimelinePanel::kPanelHeight);
    EXPECT_EQ(Painted(pixels, 0, top), 0.0);
    EXPECT_GT(Painted(pixels, top, 600), 0.5);
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_PROJECTION);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    glDisable(GL_DEPTH_TEST);
    glMatrixMode(GL_MODELVIEW);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    // The plot spans the window right of the labels; the first view shows 0 to 20 s.
    const float left = TTimelinePanel::kPadding + TTimelinePanel::kLabelWidth;
    const float right = 800.0f - TTimelinePanel::kPadding;
    auto xOf = [&](double time) {
        return int(left + time / TTimelinePanel::kFirstSpan * (right - left) + 0.5f);
    };
    const int ruler = top + int(TTimelinePanel::kPadding) + 5;
    const int channel = top + int(TTimelinePanel::kPadding + TTimelinePanel::kRulerHeight +
                                  1.5f * TTimelinePanel::kRowHeight);
    TPlatformWindow& window = gl.GetWindow();
    // A click on the ruler seeks there (press and release between two frames still count).
    window.OnPointerMove(xOf(500), ruler);
    window.OnPointerButton(kButtonLeft, 1, xOf(500), ruler);
    window.OnPointerButton(kButtonLeft, 0, xOf(500), ruler);
    for (int i = 0; i < 3; ++i)
        Frame(panel);
    ASSERT_FALSE(host.Seeks.empty());
    EXPECT_NEAR(host.Seeks.front(), 500.0, 3.0);

    // The dot at 48 cs dragged by a beat (48 cs at 125 BPM) lands on 96, snapped to the grid.
    window.OnPointerMove(xOf(48), channel);
    window.OnPointerButton(kButtonLeft, 1, xOf(48), channel);
    Frame(panel);
    window.OnPointerMove(xOf(95), channel);
    Frame(panel);
    window.OnPointerButton(kButtonLeft, 0, xOf(95), channel);
    Frame(panel);
    ASSERT_EQ(host.Taken.size(), 1u);
    std::string expected = kScript;
    expected.replace(expected.find("*FRAME 48"), 9, "*FRAME 96");
    EXPECT_EQ(host.Taken.back(), expected);

    // Ctrl+Z gives the bytes back.
    EXPECT_TRUE(panel.KeyDown('Z', kModCtrl));
    ASSERT_EQ(host.Taken.size(), 2u);
    EXPECT_EQ(host.Taken.back(), kScript);
    std::remove(script.c_str());
    std::remove((script + ".grid").c_str());
}
