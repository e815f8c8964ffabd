// Nothing is allocated per frame once every part has drawn once: the frame pass over the real parts and
// script, the demo's loop around it, and the capture tool's frames (pictures, and the video's pipelined
// read-back; the encoder feed's ring is allocated once, when it is made). What the GL driver
// allocates on our calls is counted apart and printed, so the two are not confused.
#include "tests/alloc/AllocationCounter.h"

#include "contract/DemoFacts.h"
#include "engine/Device.h"
#include "parts/Registration.h"
#include "platform/Audio.h"
#include "platform/Window.h"
#include "runtime/DemoLoop.h"
#include "runtime/FramePass.h"
#include "runtime/Timing.h"
#include "runtime/frmDemo.h"
#include "sync/SyncLoader.h"
#include "tools/capture/CaptureSession.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Stretches of the show (centiseconds) that between them run every part of the shipped script.
struct TSection {
    const char* Name;
    double From;
};
const TSection kSections[] = {
    {"sky, kites", 0},         {"grid floor", 1536},    {"grid, figure", 2304},
    {"tubes", 3072},           {"circuit board", 4608}, {"quills", 6144},
    {"tearing sheet", 6912},   {"grid with tubes", 7680}, {"ember quills", 9216},
    {"sky, figure", 9984},     {"credits", 11000},
};
constexpr int kFramesPerSection = 60; // one second of each
constexpr double kStep = 100.0 / 60.0; // 60 frames a second

std::string Describe(const TAllocationCount& count) {
    std::string text = std::to_string(count.Ours) + " of ours";
    for (const std::string& caller : count.OurCallers)
        text += "\n  from " + caller;
    return text;
}

class InDemoDir : public ::testing::Test {
protected:
    void SetUp() override {
        const char* dir = std::getenv("VELLUM_RUN_DIR");
        ASSERT_NE(dir, nullptr);
        ASSERT_NE(getcwd(Previous, sizeof Previous), nullptr);
        ASSERT_EQ(chdir(dir), 0);
    }
    void TearDown() override { ASSERT_EQ(chdir(Previous), 0); }

    // One pass over the whole show, so that every part has had its first signal and paint.
    static void WarmUp(TCaptureSession& session) {
        for (double time = 0; time < kEndMarkTime; time += 50.0)
            session.RenderFrame(time, 50.0f);
    }

private:
    char Previous[4096];
};

TEST_F(InDemoDir, TheCaptureFramesAllocateNothingOnceEveryPartHasDrawn) {
    TCaptureSession session(RegisterDemoParts);
    WarmUp(session);
    long driver = 0;
    for (const TSection& section : kSections) {
        session.RenderFrame(section.From, 0.0f); // the jump back is not the stretch measured
        StartCountingAllocations();
        for (int i = 1; i <= kFramesPerSection; ++i)
            session.RenderFrame(section.From + i * kStep, static_cast<float>(kStep));
        const TAllocationCount count = StopCountingAllocations();
        EXPECT_EQ(count.Ours, 0) << section.Name << ": " << Describe(count);
        driver += count.Driver;
    }
    std::printf("the GL driver allocated %ld times in %d frames on our calls\n", driver,
                kFramesPerSection * static_cast<int>(std::size(kSections)));
}

TEST_F(InDemoDir, TheVideoFramesAllocateNothingOnceEveryPartHasDrawn) {
    TCaptureSession session(RegisterDemoParts);
    WarmUp(session);
    std::vector<uint8_t> previous(kCaptureFrameBytes);
    session.QueueFrame(0, 0.0f, nullptr); // the pixel buffers are made on the first
    for (const TSection& section : kSections) {
        session.QueueFrame(section.From, 0.0f, previous.data());
        StartCountingAllocations();
        for (int i = 1; i <= kFramesPerSection; ++i)
            session.QueueFrame(section.From + i * kStep, static_cast<float>(kStep), previous.data());
        const TAllocationCount count = StopCountingAllocations();
        EXPECT_EQ(count.Ours, 0) << section.Name << ": " << Describe(count);
    }
    session.TakeFrame(previous.data());
}

// The loop's surroundings as the demo has them: messages pumped, frames presented, the music moving on by
// what a 60 Hz frame plays.
class TPresentingOutput : public TDemoLoopOutput {
public:
    TPresentingOutput(TCaptureSession& session, uint32_t& position) : Session(session), Position(position) {}
    void PumpMessages() override { Application::ProcessMessages(); }
    void SaveScreenshot(const std::string&) override {}
    void Present() override {
        Session.GetDevice().Present();
        Position += kMusicBytesPerSecond / 60;
    }
    void Sleep(unsigned) override {}
    void SilenceAll() override {}

private:
    TCaptureSession& Session;
    uint32_t& Position;
};

class TMovingMusic : public TMusicStream {
public:
    uint32_t GetLength() const override { return kEndMark; }
    uint32_t GetPosition() const override { return Position; }
    void SetPosition(uint32_t bytePosition) override { Position = bytePosition; }
    void Play() override {}
    uint32_t Position = 0;
};

TEST_F(InDemoDir, TheDemoLoopAllocatesNothingOnceEveryPartHasDrawn) {
    TCaptureSession session(RegisterDemoParts);
    WarmUp(session);
    TMovingMusic music;
    TTiming clock;
    clock.SetStream(&music);
    TForm1 form;
    form.TrackBar1.Max = static_cast<int>(kEndMark / kTrackBarUnit);
    TFramePass pass(session.GetSync().GetDemo(), session.GetRegistry());
    TPresentingOutput output(session, music.Position);
    TDemoLoop loop(form, music, clock, pass, output);
    long driver = 0;
    for (const TSection& section : kSections) {
        music.Position = static_cast<uint32_t>(section.From * kBytesPerCentisecond);
        clock.Update();
        pass.Reset();
        loop.RunPass();
        StartCountingAllocations();
        for (int i = 0; i < kFramesPerSection; ++i)
            loop.RunPass();
        const TAllocationCount count = StopCountingAllocations();
        EXPECT_EQ(count.Ours, 0) << section.Name << ": " << Describe(count);
        driver += count.Driver;
    }
    std::printf("the GL driver allocated %ld times in %d frames on our calls\n", driver,
                kFramesPerSection * static_cast<int>(std::size(kSections)));
}

} // namespace
