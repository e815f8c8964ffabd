// The control form's handlers set request flags only; the user's moves of the track bar set its flag.
#include "runtime/frmDemo.h"

#include "platform/VirtualKeys.h"

#include <gtest/gtest.h>

TEST(Form, KeysSetTheRequestFlags) {
    TForm1 form;
    form.TrackBar1.Max = 200;
    form.TrackBar1.SetPosition(50); // the loop following the music: no flag
    EXPECT_EQ(form.TrackBar1.Tag, 0);

    form.FormKeyDown(kVkRight);
    EXPECT_EQ(form.TrackBar1.GetPosition(), 60);
    EXPECT_EQ(form.TrackBar1.Tag, 1);
    form.TrackBar1.Tag = 0;
    form.FormKeyDown(kVkLeft);
    form.FormKeyDown(kVkLeft);
    EXPECT_EQ(form.TrackBar1.GetPosition(), 40);
    EXPECT_EQ(form.TrackBar1.Tag, 1);

    EXPECT_EQ(form.Button3.Tag, 0);
    form.FormKeyDown(kVkF12);
    EXPECT_EQ(form.Button3.Tag, 1);

    EXPECT_FALSE(Application::Terminated());
    form.FormKeyDown('A');
    EXPECT_FALSE(Application::Terminated());
    form.FormKeyDown(kVkEscape);
    EXPECT_TRUE(Application::Terminated());
}

TEST(Form, TheTrackBarStaysWithinItsRangeAndNeedsARange) {
    TForm1 form;
    form.TrackBar1.Max = 15;
    form.FormKeyDown(kVkLeft); // already at 0: no change, no flag
    EXPECT_EQ(form.TrackBar1.Tag, 0);
    form.FormKeyDown(kVkRight);
    form.FormKeyDown(kVkRight);
    EXPECT_EQ(form.TrackBar1.GetPosition(), 15);

    TForm1 empty;
    empty.TrackBar1.Max = 0; // no music length: moves never request a seek
    empty.FormKeyDown(kVkRight);
    EXPECT_EQ(empty.TrackBar1.Tag, 0);
}
