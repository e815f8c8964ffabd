// The control form's handlers: they only set request flags; the frame loop acts on them.
#include "runtime/frmDemo.h"

#include "contract/DemoFacts.h"
#include "platform/VirtualKeys.h"

#include <algorithm>

void TTrackBar::SetPosition(int position) {
    position = std::clamp(position, 0, std::max(Max, 0));
    if (position == Position) return;
    Position = position;
    if (OnChange) OnChange();
}

void TTrackBar::UserMove(int delta) {
    Captured = true;
    SetPosition(Position + delta);
    Captured = false;
}

TForm1::TForm1() : Window("Form1", kScreenWidth, kScreenHeight) {
    Button1.Caption = "Button1";
    Button2.Caption = "Button2";
    Button3.Caption = "Button3";
    Button3.OnClick = [this] { Button3Click(); };
    TrackBar1.OnChange = [this] { TrackBar1Change(); };
    Window.OnKeyDown = [this](int key) { FormKeyDown(key); };
}

void TForm1::FormKeyDown(int key) {
    switch (key) {
    case kVkEscape:
        Application::Terminate();
        break;
    case kVkF12:
        Button3.Click();
        break;
    case kVkLeft:
        TrackBar1.UserMove(-10);
        break;
    case kVkRight:
        TrackBar1.UserMove(10);
        break;
    default:
        break;
    }
}

void TForm1::Button3Click() {
    Button3.Tag = 1;
}

void TForm1::TrackBar1Change() {
    // Only a user's move sets the flag; the loop's own updates of the thumb happen without the capture.
    if (TrackBar1.HasCapture() && TrackBar1.Max > 0) TrackBar1.Tag = 1;
}
