// The frame loop's pass. Its order is what makes each step see the right state: messages first, so a key
// pressed since the last frame (screenshot, seek, Escape) counts in this one; the parts draw at the time the
// clock took after the last swap; the screenshot reads the frame just drawn, before the swap hands its buffer
// over; a seek lands before the clock's step, which then reads the new position; the clock steps after the
// swap, which waits for the display, so a frame's delta covers all of the frame; the end marks come last, so
// the frame drawn before the music passes them is still shown.
#include "runtime/DemoLoop.h"

#include "engine/Rounding.h"
#include "platform/Audio.h"
#include "platform/DemoError.h"
#include "platform/Log.h"
#include "runtime/DemoDriver.h"
#include "runtime/FramePass.h"
#include "runtime/Timing.h"
#include "runtime/frmDemo.h"

#include <cmath>
#include <cstdio>

TDemoLoop::TDemoLoop(TForm1& form, TMusicStream& music, TTiming& clock, TFramePass& pass,
                     TDemoLoopOutput& output)
    : Form(form), Music(music), Clock(clock), Pass(pass), Output(output) {}

void TDemoLoop::RunPass() {
    Output.PumpMessages();
    if (Ended) {
        Output.Sleep(10);
        return;
    }
    Pass.Run(Clock.GetTime(), Clock.GetFrameDelta());

    if (Form.Button3.Tag == 1) {
        Form.Button3.Tag = 0;
        try {
            Output.SaveScreenshot(kScreenshotFileName);
        } catch (const EDemoError& error) {
            // A screenshot is a developer's aid: failing to write one must not end the show.
            Log("vellum", "screenshot not written: %s", error.what());
        }
    }
    if (Form.TrackBar1.Tag == 0) {
        Form.TrackBar1.SetPosition(Rounding::HalfEvenToInt32(Music.GetPosition() / kTrackBarUnit, 0));
    }
    if (Form.TrackBar1.Tag == 1) {
        Form.TrackBar1.Tag = 0;
        Music.SetPosition(static_cast<uint32_t>(Form.TrackBar1.GetPosition() * kTrackBarUnit));
    }
    Output.Present();
    Clock.Update();
    Output.Sleep(0);
    // Unsigned comparisons: a failed position query (0xFFFFFFFF) counts as past both marks.
    if (Music.GetPosition() > kSilenceMark) Output.SilenceAll();
    if (IsPositionPastTheEnd(Music.GetPosition())) Ended = true;
}
