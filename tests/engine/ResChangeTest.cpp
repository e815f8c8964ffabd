// Tests of the display-mode changer's requested record: a setter requests its member, 0 withdraws it.
#include "engine/ResChange.h"
#include "platform/DisplayModeFields.h"

#include <gtest/gtest.h>

TEST(ResChangeTest, SettersRequestNonZeroValuesAndWithdrawZero) {
    struct TCase {
        const char* name;
        void (*set)(TResChange&);
        unsigned fields;
        int width, height, bits;
    };
    const TCase cases[] = {
        {"nothing set", [](TResChange&) {}, 0, 0, 0, 0},
        {"driver's mode",
         [](TResChange& r) {
             r.SetWidth(800);
             r.SetHeight(600);
             r.SetBitsPerPixel(32);
         },
         kDmPelsWidth | kDmPelsHeight | kDmBitsPerPel, 800, 600, 32},
        {"width withdrawn",
         [](TResChange& r) {
             r.SetWidth(800);
             r.SetHeight(600);
             r.SetWidth(0);
         },
         kDmPelsHeight, 0, 600, 0},
        {"depth only",
         [](TResChange& r) {
             r.SetBitsPerPixel(16);
             r.SetHeight(0);
         },
         kDmBitsPerPel, 0, 0, 16},
    };
    for (const TCase& tc : cases) {
        SCOPED_TRACE(tc.name);
        TResChange change;
        tc.set(change);
        const TPlatformDisplayMode& mode = change.GetRequested();
        EXPECT_EQ(mode.Fields, tc.fields);
        EXPECT_EQ(mode.Width, tc.width);
        EXPECT_EQ(mode.Height, tc.height);
        EXPECT_EQ(mode.BitsPerPixel, tc.bits);
        // Without a display window nothing can switch, and restoring what was never applied is harmless.
        change.Apply();
        change.Apply();
        change.RestoreMode();
    }
}
