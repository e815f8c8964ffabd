// The display-mode changer over the platform's temporary mode switch.
#include "engine/ResChange.h"

#include "platform/DisplayModeFields.h"

namespace {

// Collects a wanted display mode and hands it to a window. Each setter stores its value and sets
// or clears that member's bit in the mask. Apply remembers the window it used, so restoring, which
// destruction also does, reaches that window even after SetWindow chose another.
void Request(TPlatformDisplayMode& mode, int& member, unsigned flag, int value) {
    member = value;
    if (value != 0)
        mode.Fields |= flag;
    else
        mode.Fields &= ~flag;
}

} // namespace

TResChange::~TResChange() {
    RestoreMode();
}

void TResChange::SetWidth(int value) {
    Request(Requested, Requested.Width, kDmPelsWidth, value);
}

void TResChange::SetHeight(int value) {
    Request(Requested, Requested.Height, kDmPelsHeight, value);
}

void TResChange::SetBitsPerPixel(int value) {
    Request(Requested, Requested.BitsPerPixel, kDmBitsPerPel, value);
}

void TResChange::Apply() {
    if (!Window) return;
    const TPlatformDisplayMode copy = Requested;
    ApplyDisplayMode(*Window, copy);
    AppliedTo = Window;
}

void TResChange::RestoreMode() {
    if (!AppliedTo) return;
    RestoreDisplayMode(*AppliedTo);
    // Makes a second call, such as the destructor's, do nothing.
    AppliedTo = nullptr;
}
