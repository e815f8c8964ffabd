// The frame pass: which parts paint, which gets the first-paint flag, which dots arrive as signals.
#include "runtime/FramePass.h"

#include "contract/PartRegistry.h"
#include "platform/DemoError.h"
#include "sync/SyncLoader.h"
#include "sync/SyncModel.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

// Records every call as text, in one log shared by all parts of a test.
class TRecordingPart : public TDemoPartClass {
public:
    TRecordingPart(std::string name, std::vector<std::string>& log) : Name(std::move(name)), Log(log) {}
    void Signal(float value) override {
        TDemoPartClass::Signal(value);
        Log.push_back(Name + ".Signal(" + std::to_string(static_cast<int>(value)) + ")");
    }
    void PaintFrame(bool first, float frameDelta, double time) override {
        TDemoPartClass::PaintFrame(first, frameDelta, time);
        Log.push_back(Name + ".Paint(" + (first ? "first" : "later") + ")");
    }

private:
    std::string Name;
    std::vector<std::string>& Log;
};

TSyncDot Dot(double time, std::vector<float> values) {
    TSyncDot dot;
    dot.SetQuantity(static_cast<int32_t>(values.size()));
    dot.Time = time;
    for (size_t i = 0; i < values.size(); ++i)
        dot.SetValue(static_cast<int32_t>(i), values[i]);
    return dot;
}

TPart ScriptPart(const std::string& name, double start, double stop, std::vector<int32_t> channels) {
    TPart part;
    part.Name = name;
    part.Start = start;
    part.Stop = stop;
    part.SetChannelCount(static_cast<int32_t>(channels.size()));
    for (size_t i = 0; i < channels.size(); ++i)
        part.SetChannelNumber(static_cast<int32_t>(i), channels[i]);
    return part;
}

class FramePass : public ::testing::Test {
protected:
    void SetUp() override {
        registry.Add("alpha", std::make_unique<TRecordingPart>("alpha", log));
        registry.Add("Beta", std::make_unique<TRecordingPart>("beta", log));
    }
    // The pass binds the script's parts when it is made: make it once the script is complete.
    std::vector<std::string> Run(double time, float delta) {
        if (!pass) pass = std::make_unique<TFramePass>(demo, registry);
        log.clear();
        pass->Run(time, delta);
        return log;
    }
    using Log = std::vector<std::string>;
    TSyncDemo demo;
    TPartRegistry registry;
    std::unique_ptr<TFramePass> pass;
    Log log;
};

} // namespace

TEST_F(FramePass, OnlyTheFirstRegisteredActivePartGetsTheFirstPaint) {
    demo.Parts = {ScriptPart("ghost", 0, 1000, {}), ScriptPart("BETA", 0, 1000, {}),
                  ScriptPart("Alpha", 0, 1000, {}), ScriptPart("alpha", 500, 1000, {})};
    // The unregistered part takes no turn; names match ignoring case; windows exclude their ends.
    EXPECT_EQ(Run(100, 1), (Log{"beta.Paint(first)", "alpha.Paint(later)"}));
    EXPECT_EQ(Run(600, 1), (Log{"beta.Paint(first)", "alpha.Paint(later)", "alpha.Paint(later)"}));
    EXPECT_EQ(Run(1000, 1), Log{});
    EXPECT_EQ(Run(0, 1), Log{});
}

TEST_F(FramePass, TheFirstFramesWindowIsClosedAndKeepsTheOtherRulesOfTheSearch) {
    demo.Channels.resize(2);
    demo.Channels[0].Dots = {Dot(90, {1}), Dot(95, {2}), Dot(100, {3}), Dot(100, {4}), Dot(101, {5})};
    demo.Channels[1].Dots = {Dot(99, {7}), Dot(99.5, {}), Dot(99.7, {8})};
    demo.Parts = {ScriptPart("alpha", 0, 1000, {1, 2, 1})};
    // Window [90, 100]: both ends included; of two dots at 100 only the first; channel 1 listed twice is
    // delivered twice; a dot without values sends nothing.
    const Log once = {"alpha.Signal(1)", "alpha.Signal(2)", "alpha.Signal(3)"};
    Log expected = once;
    expected.insert(expected.end(), {"alpha.Signal(7)", "alpha.Signal(8)"});
    expected.insert(expected.end(), once.begin(), once.end());
    expected.push_back("alpha.Paint(first)");
    EXPECT_EQ(Run(100, 10), expected);
}

TEST_F(FramePass, EveryDotArrivesOnceAsTimeMovesForwardOverIt) {
    demo.Channels.resize(1);
    for (int t = 100; t <= 1000; t += 100)
        demo.Channels[0].Dots.push_back(Dot(t, {float(t / 100)}));
    demo.Parts = {ScriptPart("beta", 0, 5000, {1})};
    const std::string paint = "beta.Paint(first)";
    struct TFrame {
        double Time;
        float Delta;
        Log Signals;
    };
    const TFrame frames[] = {
        {100, 0, {"beta.Signal(1)"}},   // the first frame includes its lower end: the dot at its time arrives
        {200, 100, {"beta.Signal(2)"}}, // (100, 200]: the dot at 100 does not come again
        {200, 0, {}},                   // a clock that stood still delivers nothing
        {250, 50, {}},
        {150, -100, {}},                // backward seek: nothing in that frame
        {250, 100, {"beta.Signal(2)"}}, // playing forward over a dot again delivers it again
        {300, 50, {"beta.Signal(3)"}},
        // A forward seek: the skipped stretch arrives once, in rising order, whatever the delta says.
        {950,
         1.5f,
         {"beta.Signal(4)", "beta.Signal(5)", "beta.Signal(6)", "beta.Signal(7)", "beta.Signal(8)",
          "beta.Signal(9)"}},
        {1000.0000001, 0.0000001f, {"beta.Signal(10)"}},
    };
    for (const TFrame& frame : frames) {
        Log expected = frame.Signals;
        expected.push_back(paint);
        EXPECT_EQ(Run(frame.Time, frame.Delta), expected) << "frame at " << frame.Time;
    }
    // After a reset the next frame is a first frame again.
    pass->Reset();
    EXPECT_EQ(Run(700, 250), (Log{"beta.Signal(5)", "beta.Signal(6)", "beta.Signal(7)", paint}));
}

TEST_F(FramePass, APartWhoseWindowOpensTakesTheDotAtThePreviousFramesTime) {
    // Frames land exactly on window edges and dots. A window excludes its ends, so a part does not run in
    // the frame at its start; the next frame gives it the dot there, and no dot twice.
    demo.Channels.resize(1);
    demo.Channels[0].Dots = {Dot(100, {1}), Dot(200, {2}), Dot(300, {3})};
    demo.Parts = {ScriptPart("alpha", 100, 200, {1}), ScriptPart("alpha", 200, 400, {1}),
                  ScriptPart("beta", 0, 1000, {1})};
    struct TFrame {
        double Time;
        float Delta;
        Log Calls;
    };
    const TFrame run[] = {
        {50, 50, {"beta.Paint(first)"}},
        {100, 50, {"beta.Signal(1)", "beta.Paint(first)"}},
        // The first window opened at the previous frame's time: its dot arrives now, and only to it.
        {150, 50, {"alpha.Signal(1)", "alpha.Paint(first)", "beta.Paint(later)"}},
        {200, 50, {"beta.Signal(2)", "beta.Paint(first)"}}, // between the two windows: neither runs
        {250, 50, {"alpha.Signal(2)", "alpha.Paint(first)", "beta.Paint(later)"}},
        {300, 50, {"alpha.Signal(3)", "alpha.Paint(first)", "beta.Signal(3)", "beta.Paint(later)"}},
        {300, 0, {"alpha.Paint(first)", "beta.Paint(later)"}}, // standing still: nothing again
        {350, 50, {"alpha.Paint(first)", "beta.Paint(later)"}},
        // Back before a dot: that frame delivers nothing, and the next one starts at its time.
        {200, -150, {"beta.Paint(first)"}},
        {250, 50, {"alpha.Signal(2)", "alpha.Paint(first)", "beta.Signal(2)", "beta.Paint(later)"}},
    };
    for (const TFrame& frame : run)
        EXPECT_EQ(Run(frame.Time, frame.Delta), frame.Calls) << "frame at " << frame.Time;
    // A reset makes every part new: the window opens at time - delta, closed.
    pass->Reset();
    EXPECT_EQ(Run(300, 100), (Log{"alpha.Signal(2)", "alpha.Signal(3)", "alpha.Paint(first)",
                                  "beta.Signal(2)", "beta.Signal(3)", "beta.Paint(later)"}));
}

TEST(FramePassShippedScript, TheTubesGetTheirSlideInDotWhenTheirWindowOpensOnAFrame) {
    // The second Vosk1 window opens at 7680, a frame time of a 60 fps run (frame 4608), together with its
    // slide-in dot; without it the tubes stay out of sight for the whole window.
    TMp3SyncTokenizer script(RunDir() + "/sync.nsk");
    std::vector<std::string> log;
    TPartRegistry registry;
    registry.Add("Vosk1", std::make_unique<TRecordingPart>("vosk", log));
    TFramePass pass(script.GetDemo(), registry);
    const double step = 100.0 / 60.0;
    ASSERT_EQ(4608 * 100.0 / 60.0, 7680.0);
    std::vector<std::string> signals;
    for (int n = 4600; n <= 4612; ++n) {
        log.clear();
        pass.Run(n * 100.0 / 60.0, static_cast<float>(step));
        for (const std::string& call : log)
            if (call.find("Signal") != std::string::npos) signals.push_back(std::to_string(n) + " " + call);
    }
    EXPECT_EQ(signals, (std::vector<std::string>{"4609 vosk.Signal(120)"}));
}

TEST(FramePassErrors, AChannelOutsideTheScriptEndsTheProgramWhenItsPartIsFirstActive) {
    struct TCase {
        int32_t Number;
        const char* Error;
    };
    const TCase cases[] = {
        {2, "List index out of bounds (1)"},
        {0, "List index out of bounds (-1)"},
        // The lowest number has no predecessor in 32 bits: the index is taken without overflow.
        {INT32_MIN, "List index out of bounds (-2147483649)"},
    };
    for (const TCase& c : cases) {
        std::vector<std::string> log;
        TPartRegistry registry;
        registry.Add("alpha", std::make_unique<TRecordingPart>("alpha", log));
        TSyncDemo demo;
        demo.Channels.resize(1);
        demo.Parts = {ScriptPart("alpha", 500, 1000, {1, c.Number})};
        TFramePass pass(demo, registry);
        EXPECT_NO_THROW(pass.Run(100, 1)); // not active yet
        try {
            pass.Run(600, 500);
            ADD_FAILURE() << "no error for channel " << c.Number;
        } catch (const EDemoError& error) {
            EXPECT_STREQ(error.what(), c.Error);
        }
    }
}

namespace {

// What an edit session is told; it skips every bad channel.
class TRecordingObserver : public TFramePassObserver {
public:
    std::vector<std::string> Told;
    void SignalDelivered(int part, float value, double dotTime) override {
        Told.push_back("signal " + std::to_string(part) + " " + std::to_string(static_cast<int>(value)) +
                       " at " + std::to_string(static_cast<int>(dotTime)));
    }
    bool ChannelOutOfRange(int part, int32_t number) override {
        Told.push_back("channel " + std::to_string(part) + " " + std::to_string(number));
        return true;
    }
};

} // namespace

TEST_F(FramePass, AnObserverHearsOfEachSignalAndCanSkipABadChannel) {
    demo.Channels.resize(1);
    demo.Channels[0].Dots = {Dot(550, {7}), Dot(580, {})};
    demo.Parts = {ScriptPart("alpha", 500, 1000, {3, 1}), ScriptPart("beta", 500, 1000, {1})};
    TRecordingObserver observer;
    pass = std::make_unique<TFramePass>(demo, registry);
    pass->SetObserver(&observer);
    // The bad channel is skipped, the good one after it still delivers, and the part still paints.
    EXPECT_EQ(Run(600, 100),
              (Log{"alpha.Signal(7)", "alpha.Paint(first)", "beta.Signal(7)", "beta.Paint(later)"}));
    EXPECT_EQ(observer.Told, (Log{"channel 0 3", "signal 0 7 at 550", "signal 1 7 at 550"}));
}
