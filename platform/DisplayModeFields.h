// The members a requested display mode sets (TPlatformDisplayMode::Fields); members whose flag is clear keep
// the current value. On Windows they are the system's own DEVMODE flags (wingdi.h); elsewhere these, with
// the same values. A file sees one set or the other, never both.
#pragma once

#if defined(_WIN32)
#include "platform/win32/WindowsApi.h"
#else
enum : unsigned {
    DM_BITSPERPEL = 0x00040000,
    DM_PELSWIDTH = 0x00080000,
    DM_PELSHEIGHT = 0x00100000,
};
#endif
