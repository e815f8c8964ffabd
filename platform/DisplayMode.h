// The temporary full-screen display-mode switch and its reversal.
#pragma once

#include <vector>

struct TPlatformDisplayMode {
    unsigned Fields = 0; // which members are set: the flags of platform/DisplayModeFields.h
    int BitsPerPixel = 0;
    int Width = 0;
    int Height = 0;
};

// One mode a display offers: its size and how its pixels are stored.
struct TDisplayModeOffer {
    int Width = 0;
    int Height = 0;
    int ColorBits = 0;     // bits of colour per pixel: 24 for 8-bit red, green and blue in 4 bytes
    int BytesPerPixel = 0; // storage per pixel
};

// The index in `offers` of the first mode with exactly the requested width and height and a matching depth
// (32 bits per pixel matches 24 bits of colour stored in 4 bytes); members the request leaves out are those
// of `current`, so a request of nothing picks the current mode back. -1 when no offer matches.
int ChooseDisplayMode(const std::vector<TDisplayModeOffer>& offers, const TDisplayModeOffer& current,
                      const TPlatformDisplayMode& request);

class TPlatformWindow;

// Switches the display for the run (never written to the user's settings), the window taking it in full
// screen. A mode the display cannot take is not an error: the display keeps its mode and false comes back.
bool ApplyDisplayMode(TPlatformWindow& window, const TPlatformDisplayMode& mode);
// The window leaves full screen and the display returns to the user's mode; harmless when nothing was
// applied.
void RestoreDisplayMode(TPlatformWindow& window);
