// The edit overlay's error lines: wrapped to the screen's width, never more than a screenful, and the last
// line counting what did not fit.
#include "runtime/EditOverlay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(EditOverlay, MoreSaysHowManyWithDigitsGroupedInThrees) {
    const struct {
        size_t Count;
        const char* Text;
    } cases[] = {{1, "... and 1 more"},
                 {999, "... and 999 more"},
                 {1000, "... and 1 000 more"},
                 {99980, "... and 99 980 more"},
                 {1234567, "... and 1 234 567 more"}};
    for (const auto& c : cases) {
        char text[64];
        FormatMore(text, sizeof text, c.Count);
        EXPECT_STREQ(text, c.Text);
    }
}

TEST(EditOverlay, ErrorsFillTheScreenAndTheLastLineCountsTheRest) {
    const std::string shortError = "sync.nsk:3: error: part has no name; it never runs";
    const std::string longError(100, 'x'); // two lines: no space to break at, cut at the width
    using Lines = std::vector<std::string>;
    const auto layOut = [](const Lines& errors, size_t total, size_t first) {
        Lines lines(first, "status");
        lines.resize(LayOutErrors(errors, total, first, lines));
        return lines;
    };
    // All fit: no count.
    Lines lines = layOut({shortError, longError}, 2, 1);
    EXPECT_EQ(lines, (Lines{"status", shortError, longError.substr(0, kOverlayColumns),
                            longError.substr(kOverlayColumns)}));
    // A word wraps at the space before the width.
    const std::string words = std::string(60, 'a') + " " + std::string(20, 'b');
    EXPECT_EQ(layOut({words}, 1, 0), (Lines{std::string(60, 'a'), std::string(20, 'b')}));
    // Errors not kept are counted too.
    EXPECT_EQ(layOut({shortError}, 5, 0), (Lines{shortError, "... and 4 more"}));
    // A screenful: the last error exactly fills it.
    Lines full(kOverlayRows - 3, shortError);
    EXPECT_EQ(layOut(full, full.size(), 3).size(), kOverlayRows);
    EXPECT_EQ(layOut(full, full.size(), 3).back(), shortError);
    // More than fit: the last line takes the place of one more error.
    full.push_back(shortError);
    lines = layOut(full, 100000, 3);
    ASSERT_EQ(lines.size(), kOverlayRows);
    EXPECT_EQ(lines.back(), "... and 99 976 more");
    // An error that needs two lines where one is left goes into the count.
    lines = layOut({shortError, longError}, 2, kOverlayRows - 2);
    ASSERT_EQ(lines.size(), kOverlayRows);
    EXPECT_EQ(lines[kOverlayRows - 2], shortError);
    EXPECT_EQ(lines.back(), "... and 1 more");
}
