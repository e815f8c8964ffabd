// The base behaviour every demo part inherits.
#include "contract/DemoClass.h"

#include <gtest/gtest.h>

TEST(DemoPartClass, StartTimeIsTakenAtTheFirstNonZeroPaint) {
    TDemoPartClass part;
    part.Signal(7.0f); // a signal before any paint changes only the last signal
    EXPECT_EQ(part.LastSignal, 7.0f);
    EXPECT_EQ(part.StartTime, 0.0);

    struct Paint {
        double time;
        double start;
        double elapsed;
    };
    // A paint at time 0 leaves the part "not painted yet"; windows of activity do not restart the count.
    for (Paint p : {Paint{0.0, 0.0, 0.0}, Paint{0.0, 0.0, 0.0}, Paint{1000.0, 1000.0, 0.0},
                    Paint{1500.0, 1000.0, 500.0}, Paint{5000.0, 1000.0, 4000.0}}) {
        part.PaintFrame(true, 1.0f, p.time);
        EXPECT_EQ(part.StartTime, p.start) << "paint at " << p.time;
        EXPECT_EQ(part.Elapsed, p.elapsed) << "paint at " << p.time;
    }
}
