// One pass of the demo's frame loop against a scripted music position: the end marks, the developer
// requests and the order of painting, presenting and stepping the clock.
#include "runtime/DemoLoop.h"

#include "contract/PartRegistry.h"
#include "platform/Audio.h"
#include "platform/DemoError.h"
#include "platform/VirtualKeys.h"
#include "runtime/DemoDriver.h"
#include "runtime/FramePass.h"
#include "runtime/Timing.h"
#include "runtime/frmDemo.h"
#include "sync/SyncModel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

class TScriptedStream : public TMusicStream {
public:
    explicit TScriptedStream(Log& log) : Events(log) {}
    uint32_t GetLength() const override { return 30000000; }
    uint32_t GetPosition() const override { return Position; }
    void SetPosition(uint32_t position) override {
        Events.push_back("seek " + std::to_string(position));
        Position = position;
    }
    void Play() override {}
    uint32_t Position = 0;

private:
    Log& Events;
};

class TLoggingPart : public TDemoPartClass {
public:
    explicit TLoggingPart(Log& log) : Events(log) {}
    void PaintFrame(bool first, float frameDelta, double time) override {
        TDemoPartClass::PaintFrame(first, frameDelta, time);
        Events.push_back("paint " + std::to_string(time));
    }

private:
    Log& Events;
};

class TFakeOutput : public TDemoLoopOutput {
public:
    TFakeOutput(Log& log, TTiming& clock) : Events(log), Clock(clock) {}
    void PumpMessages() override {}
    void SaveScreenshot(const std::string& fileName) override {
        Events.push_back("screenshot " + fileName);
        if (FailScreenshot) throw EDemoError::CannotCreateFile(fileName);
    }
    // The clock must not have stepped yet: what is presented is what was painted. The music plays on by a
    // centisecond meanwhile, which the clock's step after presenting must see.
    void Present() override {
        Events.push_back("present " + std::to_string(Clock.GetTime()));
        if (Stream->Position != kInvalidPosition) Stream->Position += 1764;
    }
    void Sleep(unsigned) override {}
    void SilenceAll() override { Events.push_back("silence"); }
    bool FailScreenshot = false;
    TScriptedStream* Stream = nullptr;

private:
    Log& Events;
    TTiming& Clock;
};

struct TLoopFixture {
    TLoopFixture() : Stream(Events), Output(Events, Clock) {
        Registry.Add("alpha", std::make_unique<TLoggingPart>(Events));
        TPart part;
        part.Name = "alpha";
        part.Start = -1;
        part.Stop = 1e9;
        Demo.Parts = {part};
        Pass = std::make_unique<TFramePass>(Demo, Registry);
        Clock.SetStream(&Stream);
        Output.Stream = &Stream;
        Form.TrackBar1.Max = 300;
    }
    // The clock stands at `position` when the pass starts.
    void StartAt(uint32_t position) {
        Stream.Position = position;
        Clock.Update();
        Events.clear();
    }
    Log Events;
    TScriptedStream Stream;
    TTiming Clock;
    TFakeOutput Output;
    TForm1 Form;
    TSyncDemo Demo;
    TPartRegistry Registry;
    std::unique_ptr<TFramePass> Pass;
};

std::string At(uint32_t position) {
    return std::to_string(position / kBytesPerCentisecond);
}

} // namespace

TEST(DemoLoop, OnePassAgainstTheMarksAndTheRequests) {
    struct TCase {
        const char* Name;
        uint32_t Start; // the music position the pass paints; presenting moves it on by 1764 bytes
        int SeekTo;     // a user's move of the track bar to this step, or -1
        bool Screenshot;
        Log After;    // what follows the paint and the present
        int TrackBar; // where the thumb is after the pass
        bool Ended;
    };
    const uint32_t p = 2360000; // 23.6 track-bar steps: the thumb rounds to 24
    const uint32_t step = 1764;
    const TCase cases[] = {
        {"plain", p, -1, false, {}, 24, false},
        {"screenshot before present", p, -1, true, {}, 24, false},
        // A seek moves the music by the thumb's steps of 100000 bytes; the thumb stays where it was put.
        {"seek", p, 7, false, {}, 7, false},
        {"at the silence mark", kSilenceMark - step, -1, false, {}, 215, false},
        {"past the silence mark", kSilenceMark - step + 1, -1, false, {"silence"}, 215, false},
        {"at the end mark", kEndMark - step, -1, false, {"silence"}, 218, false},
        {"past the end mark", kEndMark - step + 1, -1, false, {"silence"}, 218, true},
        // A failed position query reads as past both marks (compared unsigned).
        {"no position", kInvalidPosition, -1, false, {"silence"}, 300, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TLoopFixture f;
        TDemoLoop loop(f.Form, f.Stream, f.Clock, *f.Pass, f.Output);
        f.StartAt(c.Start);
        if (c.SeekTo >= 0) f.Form.TrackBar1.UserMove(c.SeekTo - f.Form.TrackBar1.GetPosition());
        if (c.Screenshot) f.Form.FormKeyDown(kVkF12);
        loop.RunPass();
        Log expected = {"paint " + At(c.Start)};
        if (c.Screenshot) expected.push_back("screenshot bmp1.bmp");
        if (c.SeekTo >= 0) expected.push_back("seek " + std::to_string(c.SeekTo * 100000));
        expected.push_back("present " + At(c.Start));
        expected.insert(expected.end(), c.After.begin(), c.After.end());
        EXPECT_EQ(f.Events, expected);
        EXPECT_EQ(f.Form.TrackBar1.GetPosition(), c.TrackBar);
        EXPECT_EQ(loop.IsEnded(), c.Ended);
        // The clock stepped after presenting, to where the music is now.
        EXPECT_DOUBLE_EQ(f.Clock.GetTime(), f.Stream.Position / kBytesPerCentisecond);

        // The next pass: requests were served once; after the end mark nothing is drawn any more.
        f.Events.clear();
        loop.RunPass();
        const bool drew = !f.Events.empty() && f.Events.front().rfind("paint", 0) == 0;
        EXPECT_EQ(drew, !c.Ended);
        for (const std::string& event : f.Events) {
            EXPECT_EQ(event.find("seek"), std::string::npos) << event;
            EXPECT_EQ(event.find("screenshot"), std::string::npos) << event;
        }
    }
}

TEST(DemoLoop, AScreenshotThatCannotBeWrittenDoesNotEndTheShow) {
    TLoopFixture f;
    TDemoLoop loop(f.Form, f.Stream, f.Clock, *f.Pass, f.Output);
    f.StartAt(176400);
    f.Output.FailScreenshot = true;
    f.Form.FormKeyDown(kVkF12);
    EXPECT_NO_THROW(loop.RunPass());
    EXPECT_EQ(f.Events, (Log{"paint 100.000000", "screenshot bmp1.bmp", "present 100.000000"}));
    EXPECT_EQ(f.Form.Button3.Tag, 0);
}
