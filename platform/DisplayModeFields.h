// The members a requested display mode sets (TPlatformDisplayMode::Fields); members whose flag is clear keep
// the current value. The values of Windows' DEVMODE flags (DM_BITSPERPEL, ...), which the Windows backend
// checks against these.
#pragma once

enum : unsigned {
    kDmBitsPerPel = 0x00040000,
    kDmPelsWidth = 0x00080000,
    kDmPelsHeight = 0x00100000,
};
