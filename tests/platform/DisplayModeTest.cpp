// The display-mode choice over a display's list of modes: exact sizes, depths as SDL reports them, members
// the request leaves out taken from the current mode.
#include "platform/DisplayMode.h"
#include "platform/DisplayModeFields.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Modes as SDL lists them: 24 bits of colour in 4 bytes is what a 32-bit request means.
const TDisplayModeOffer Rgb888_1024{1024, 768, 24, 4};
const TDisplayModeOffer Rgb888_800{800, 600, 24, 4};
const TDisplayModeOffer Argb8888_800{800, 600, 32, 4};
const TDisplayModeOffer Rgb24_800{800, 600, 24, 3};
const TDisplayModeOffer Rgb565_800{800, 600, 16, 2};
const TDisplayModeOffer Rgb565_1024{1024, 768, 16, 2};

TPlatformDisplayMode Request(unsigned fields, int width, int height, int bits) {
    TPlatformDisplayMode mode;
    mode.Fields = fields;
    mode.Width = width;
    mode.Height = height;
    mode.BitsPerPixel = bits;
    return mode;
}

constexpr unsigned kAll = kDmPelsWidth | kDmPelsHeight | kDmBitsPerPel;

} // namespace

TEST(DisplayModeChoice, PicksTheFirstExactModeWithTheCurrentModeForWhatIsNotRequested) {
    struct Case {
        const char* name;
        std::vector<TDisplayModeOffer> offers;
        TPlatformDisplayMode request;
        int chosen;
    } cases[] = {
        {"the demo's mode", {Rgb888_1024, Rgb888_800}, Request(kAll, 800, 600, 32), 1},
        {"32 bits as 32 bits of colour", {Rgb565_800, Argb8888_800}, Request(kAll, 800, 600, 32), 1},
        {"32 bits never as 3 bytes", {Rgb24_800}, Request(kAll, 800, 600, 32), -1},
        {"24 bits as 3 or 4 bytes", {Rgb565_800, Rgb24_800, Rgb888_800}, Request(kAll, 800, 600, 24), 1},
        {"16 bits", {Rgb888_800, Rgb565_800}, Request(kAll, 800, 600, 16), 1},
        {"no near miss in size",
         {{800, 608, 24, 4}, {808, 600, 24, 4}, {1024, 600, 24, 4}},
         Request(kAll, 800, 600, 32),
         -1},
        {"the first of equal modes", {Rgb888_1024, Rgb888_800, Rgb888_800}, Request(kAll, 800, 600, 32), 1},
        {"nothing offered", {}, Request(kAll, 800, 600, 32), -1},
        {"depth alone keeps the size", {Rgb565_800, Rgb565_1024}, Request(kDmBitsPerPel, 0, 0, 16), 1},
        {"width alone keeps height and depth",
         {{800, 600, 24, 4}, {800, 768, 16, 2}, {800, 768, 24, 4}},
         Request(kDmPelsWidth, 800, 0, 0),
         2},
        // SetWidth(800) then SetWidth(0): the stale value is not looked at once its flag is gone.
        {"a withdrawn member", {Rgb888_800, {1024, 600, 24, 4}}, Request(kDmPelsHeight, 800, 600, 0), 1},
        // What restoring amounts to: a request of nothing picks the current mode again.
        {"nothing requested", {Rgb565_1024, Rgb888_800, Rgb888_1024}, Request(0, 0, 0, 0), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ChooseDisplayMode(c.offers, Rgb888_1024, c.request), c.chosen);
    }
}
