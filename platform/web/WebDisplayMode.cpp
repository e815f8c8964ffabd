// A page cannot switch the display's mode: the show stays in the page (full screen on the F key).
#include "platform/DisplayMode.h"

bool ApplyDisplayMode(TPlatformWindow&, const TPlatformDisplayMode&) {
    return false;
}

void RestoreDisplayMode(TPlatformWindow&) {}
