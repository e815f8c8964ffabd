// The display-mode changer: a requested mode with a field mask, applied for the run and undone at the end.
#pragma once

#include "platform/DisplayMode.h"

class TResChange {
public:
    TResChange() = default;
    // Returns the display to the user's mode.
    ~TResChange();
    TResChange(const TResChange&) = delete;
    TResChange& operator=(const TResChange&) = delete;

    // The window that takes the mode in full screen (the device's window); without one nothing is applied.
    // It must outlive the changer or be set back to nullptr.
    void SetWindow(TPlatformWindow* window) { Window = window; }

    // Each setter stores the value and requests that member, or withdraws the request for 0.
    void SetWidth(int value);
    void SetHeight(int value);
    void SetBitsPerPixel(int value);

    // Switches the display to the requested mode for the run; a mode the display cannot take leaves the
    // display as it is. The result is deliberately not acted on.
    void Apply();
    // Back to the user's mode; harmless when nothing was applied.
    void RestoreMode();

    const TPlatformDisplayMode& GetRequested() const { return Requested; }

private:
    TPlatformDisplayMode Requested;
    TPlatformWindow* Window = nullptr;
    TPlatformWindow* AppliedTo = nullptr; // restored on RestoreMode
};
