// The control form: the demo's window with its hidden developer controls (screenshot button, seek bar).
#pragma once

#include "platform/Window.h"

#include <functional>
#include <string>

// A hidden track bar: its Tag tells the frame loop that the user moved it.
class TTrackBar {
public:
    int Max = 1000;
    int Tag = 0;
    bool Visible = false;
    std::function<void()> OnChange;

    int GetPosition() const { return Position; }
    // Moves the thumb (clamped to 0..Max); a change fires OnChange.
    void SetPosition(int position);
    // True while the user holds the thumb (the control has the mouse capture).
    bool HasCapture() const { return Captured; }
    // A user's move of the thumb: with the capture held, as a drag would.
    void UserMove(int delta);

private:
    int Position = 0;
    bool Captured = false;
};

class TButton {
public:
    int Tag = 0;
    bool Visible = false;
    std::string Caption;
    std::function<void()> OnClick;
    void Click() {
        if (OnClick) OnClick();
    }
};

class TForm1 {
public:
    TForm1();

    // Escape (27) asks the application to terminate. F12 clicks Button3 (screenshot); Left and Right move
    // the track bar by 10 of its units as a drag would.
    void FormKeyDown(int key);
    void Button3Click();
    void TrackBar1Change();

    void Show() { Window.Show(); }
    TPlatformWindow& GetWindow() { return Window; }

    TPlatformWindow Window;
    TTrackBar TrackBar1;
    TButton Button1, Button2, Button3;
};
