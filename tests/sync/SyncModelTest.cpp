// Tests of the sync model: window ends of the two queries, the driver's repeated search, list index errors.
#include "sync/SyncModel.h"
#include "platform/DemoError.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks TSyncDemo, TSyncDot and TPart on small demos filled in by hand, so no script is parsed.
// DemoWithDots puts the given times on channel 0 unsorted, because list order is itself under
// test; Delivered then searches that channel repeatedly and collects the times. ErrorText turns a
// thrown EDemoError into text that can be compared with the expected message. FindDot hands out
// pointers into the demo's own dot list, so a test must leave that list unchanged while it holds
// one.
TSyncDemo DemoWithDots(const std::vector<double>& times) {
    TSyncDemo demo;
    demo.Channels.emplace_back();
    for (double time : times) {
        TSyncDot dot;
        dot.Time = time;
        demo.Channels[0].Dots.push_back(dot);
    }
    return demo;
}

// What the driver delivers from one channel in one frame: search, then search again just after each hit.
std::vector<double> Delivered(const TSyncDemo& demo, double from, double to) {
    std::vector<double> times;
    const TSyncDot* dot = nullptr;
    // The limit of 100 ends the loop if a search keeps returning hits; the cases list three dots
    // at most.
    while (demo.FindDot(0, dot, from, to) && times.size() < 100) {
        times.push_back(dot->Time);
        // The window includes its start, so without this step the same dot would be found again.
        // After a hit at 50 the search resumes at 50.0001, which passes over a second dot at 50
        // but still finds 52.
        from = dot->Time + 0.0001;
    }
    return times;
}

// Only EDemoError is caught, so another exception type fails the test; a call that does not throw
// gives "no error", which matches no expected message.
template <typename Call> std::string ErrorText(Call call) {
    try {
        call();
    } catch (const EDemoError& error) {
        return error.what();
    }
    return "no error";
}

} // namespace

TEST(TSyncDemo, PartIsActiveStrictlyInsideItsWindow) {
    TSyncDemo demo;
    demo.Parts.resize(3);
    demo.Parts[0].Start = 100;
    demo.Parts[0].Stop = 200;
    demo.Parts[1].Start = 300; // start after stop
    demo.Parts[1].Stop = 200;  // Parts[2] keeps the new window 0..0
    const struct {
        int Index;
        double Time;
        bool Active;
    } cases[] = {{0, 100, false}, {0, 100.5, true}, {0, 199.99, true}, {0, 200, false}, {0, 50, false},
                 {1, 250, false}, {1, 300, false},  {2, 0, false},     {2, -1, false}};
    for (const auto& c : cases)
        EXPECT_EQ(demo.IsPartActive(c.Index, c.Time), c.Active) << c.Index << " @" << c.Time;

    // With three parts, 3 is the first index past the end.
    EXPECT_EQ(ErrorText([&] { demo.IsPartActive(3, 150); }), "List index out of bounds (3)");
    EXPECT_EQ(ErrorText([&] { demo.IsPartActive(-1, 150); }), "List index out of bounds (-1)");
}

TEST(TSyncDemo, RepeatedSearchDeliversDotsInListOrder) {
    const struct {
        const char* Name;
        std::vector<double> Dots;
        double From, To;
        std::vector<double> Expected;
    } cases[] = {
        {"both ends included", {50, 60}, 50, 60, {50, 60}},
        {"outside the window", {49.99, 60.01}, 50, 60, {}},
        {"a later dot listed first hides an earlier one", {55, 50}, 45, 60, {55}},
        {"the same time twice: the second is skipped", {50, 50, 52}, 45, 60, {50, 52}},
        {"list order, not time order, picks the first", {58, 52, 59}, 45, 60, {58, 59}},
        {"no dots", {}, 0, 1000, {}},
        {"an empty window", {50}, 60, 40, {}},
    };
    // For dots 58, 52, 59 the first hit is 58; from 58.0001 on, 52 is too early, so only 59
    // follows.
    for (const auto& c : cases) {
        TSyncDemo demo = DemoWithDots(c.Dots);
        EXPECT_EQ(Delivered(demo, c.From, c.To), c.Expected) << c.Name;
    }
}

TEST(TSyncDemo, FindDotLeavesTheDotAloneOnAMissAndChecksTheChannel) {
    TSyncDemo demo = DemoWithDots({50, 60});
    const TSyncDot* dot = &demo.Channels[0].Dots[1];
    // The search starts just past the dot at 60, so nothing matches and the pointer must keep its
    // old target.
    EXPECT_FALSE(demo.FindDot(0, dot, 60.0001, 100));
    EXPECT_EQ(dot, &demo.Channels[0].Dots[1]);

    const TSyncDot* found = nullptr;
    ASSERT_TRUE(demo.FindDot(0, found, 0, 55));
    EXPECT_EQ(found, &demo.Channels[0].Dots[0]);

    EXPECT_EQ(ErrorText([&] { demo.FindDot(1, dot, 0, 100); }), "List index out of bounds (1)");
    EXPECT_EQ(ErrorText([&] { demo.FindDot(-1, dot, 0, 100); }), "List index out of bounds (-1)");
}

TEST(TSyncDemo, CountsResizeTheirArraysKeepingEntries) {
    TSyncDot dot;
    dot.SetQuantity(3);
    dot.SetValue(0, 5);
    dot.SetValue(2, 6);
    dot.SetValue(3, 9); // outside the count: ignored
    dot.SetQuantity(2); // drops the third value
    // Growing again must give zeros: the 6 cut off by the count of 2 may not reappear.
    dot.SetQuantity(4);
    EXPECT_EQ(dot.GetValues(), (std::vector<float>{5, 0, 0, 0}));
    EXPECT_TRUE(dot.HasValues());
    EXPECT_EQ(dot.FirstValue(), 5);
    // Index 4 is one past the last value and reads as 0 instead of throwing.
    EXPECT_EQ(dot.GetValue(4), 0);
    dot.SetQuantity(-4);
    EXPECT_EQ(dot.Quantity, 0);
    EXPECT_TRUE(dot.GetValues().empty());
    EXPECT_FALSE(dot.HasValues());
    EXPECT_EQ(dot.FirstValue(), 0);

    TPart part;
    part.SetChannelCount(2);
    part.SetChannelNumber(0, 7);
    part.SetChannelNumber(1, 8);
    part.SetChannelNumber(-1, 9); // outside the count: ignored
    part.SetChannelCount(1);
    // The 8 dropped by the count of 1 must not return, so the new slots read 0.
    part.SetChannelCount(3);
    EXPECT_EQ(part.GetChannelNumbers(), (std::vector<int32_t>{7, 0, 0}));
    EXPECT_EQ(part.GetChannelNumber(0), 7);
    part.SetChannelCount(-1);
    EXPECT_EQ(part.ChannelCount, 0);
    EXPECT_TRUE(part.GetChannelNumbers().empty());
}
