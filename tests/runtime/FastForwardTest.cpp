// Fast-forward: the parts see exactly the calls of a straight run at 60 frames a second, and only the last
// step before the target draws in full.
#include "runtime/FastForward.h"

#include "contract/PartRegistry.h"
#include "runtime/FramePass.h"
#include "sync/SyncModel.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

// Every call with its arguments, exactly as received, in one shared log.
class TRecordingPart : public TDemoPartClass {
public:
    TRecordingPart(std::string name, Log& log) : Name(std::move(name)), Calls(log) {}
    void Signal(float value) override {
        TDemoPartClass::Signal(value);
        Calls.push_back(Name + ".Signal(" + Text(value) + ")");
    }
    void PaintFrame(bool first, float frameDelta, double time) override {
        TDemoPartClass::PaintFrame(first, frameDelta, time);
        Calls.push_back(Name + ".Paint(" + (first ? "first, " : "later, ") + Text(frameDelta) + ", " +
                        Text(time) + ")");
    }

private:
    static std::string Text(double value) {
        char text[40];
        std::snprintf(text, sizeof text, "%.17g", value);
        return text;
    }
    std::string Name;
    Log& Calls;
};

// Drawing is cut down and back without a GL context: the log shows where.
class TLoggedFastForward : public TFastForward {
public:
    TLoggedFastForward(TFramePass& pass, Log& log) : TFastForward(pass), Calls(log) {}

protected:
    void BeginReducedDrawing() override { Calls.push_back("reduced"); }
    void EndReducedDrawing() override { Calls.push_back("full"); }
    void FlushReducedDrawing() override {}

private:
    Log& Calls;
};

TSyncDot Dot(double time, float value) {
    TSyncDot dot;
    dot.SetQuantity(1);
    dot.Time = time;
    dot.SetValue(0, value);
    return dot;
}

TPart ScriptPart(const std::string& name, double start, double stop, int32_t channel) {
    TPart part;
    part.Name = name;
    part.Start = start;
    part.Stop = stop;
    part.SetChannelCount(1);
    part.SetChannelNumber(0, channel);
    return part;
}

// Two parts over each other with dots on and between the step times, and a window that ends mid-way.
class FastForward : public ::testing::Test {
protected:
    void SetUp() override {
        demo.Channels.resize(1);
        demo.Channels[0].Dots = {Dot(0, 1), Dot(5, 2), Dot(7.5, 3), Dot(20, 4), Dot(31, 5), Dot(40, 6)};
        demo.Parts = {ScriptPart("alpha", 0, 25, 1), ScriptPart("beta", 4, 100, 1)};
        registry.Add("alpha", std::make_unique<TRecordingPart>("alpha", log));
        registry.Add("beta", std::make_unique<TRecordingPart>("beta", log));
    }
    // What a straight 60 fps run from 0 does up to and including the frame at `time`, as the capture's
    // video mode drives the pass.
    Log StraightRun(double time) {
        TFramePass pass(demo, registry);
        log.clear();
        double previous = 0.0;
        for (int64_t n = 0;; ++n) {
            const double t = n * 100.0 / 60.0;
            if (t > time) break;
            pass.Run(t, static_cast<float>(t - previous));
            previous = t;
        }
        return log;
    }
    TSyncDemo demo;
    TPartRegistry registry;
    Log log;
};

Log WithoutMarks(Log calls) {
    calls.erase(std::remove_if(calls.begin(), calls.end(),
                               [](const std::string& c) { return c == "reduced" || c == "full"; }),
                calls.end());
    return calls;
}

} // namespace

TEST_F(FastForward, PartsGetTheCallsOfAStraightRunUpToAStepTime) {
    // 35 is the 21st step (n = 21): a frame the straight run draws.
    for (double target : {0.0, 5.0, 35.0}) {
        SCOPED_TRACE(target);
        const Log straight = StraightRun(target);
        TFramePass pass(demo, registry);
        TLoggedFastForward forward(pass, log);
        log.clear();
        forward.RunTo(target, 1e9);
        pass.Run(target, forward.DeltaTo(target));
        EXPECT_EQ(WithoutMarks(log), straight);
    }
}

TEST_F(FastForward, OnlyTheLastStepDrawsInFullAndLaterTargetsContinue) {
    TFramePass pass(demo, registry);
    TLoggedFastForward forward(pass, log);
    // Steps at 0 (nothing active yet) and 1.67 are cut down; the step at 3.33 draws in full. The window
    // opens at 0, so its first frame takes the dot there.
    forward.RunTo(5.0, 1e9);
    EXPECT_EQ(log,
              (Log{"reduced", "alpha.Signal(1)", "alpha.Paint(first, 1.6666666269302368, 1.6666666666666667)",
                   "full", "alpha.Paint(first, 1.6666666269302368, 3.3333333333333335)"}));
    EXPECT_EQ(forward.GetStepCount(), 3);
    pass.Run(5.0, forward.DeltaTo(5.0));
    forward.Ran(5.0);
    // On from 5 to 35 is the straight run from 0 to 35.
    forward.RunTo(35.0, 1e9);
    pass.Run(35.0, forward.DeltaTo(35.0));
    const Log afterwards = WithoutMarks(log);
    EXPECT_EQ(afterwards, StraightRun(35.0));
    EXPECT_EQ(forward.GetStepCount(), 20);
}

TEST_F(FastForward, StepsAboveTheLimitAndTargetsOffTheGridAreHandled) {
    TFramePass pass(demo, registry);
    TLoggedFastForward forward(pass, log);
    forward.RunTo(30.0, 10.0); // steps up to 10 only
    EXPECT_EQ(forward.GetPrevious(), 10.0);
    log.clear();
    // Off the grid: the frame at 31 follows the step at 30 (n = 18), with the delta from there.
    forward.RunTo(31.0, 1e9);
    EXPECT_DOUBLE_EQ(forward.GetPrevious(), 18 * 100.0 / 60.0);
    EXPECT_FLOAT_EQ(forward.DeltaTo(31.0), static_cast<float>(31.0 - 18 * 100.0 / 60.0));
    // A time already reached runs nothing.
    log.clear();
    forward.RunTo(forward.GetPrevious(), 1e9);
    EXPECT_TRUE(log.empty());
}
