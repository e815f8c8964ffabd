// The key codes handed to key handlers: the classic virtual-key numbers the demo's handlers test. On
// Windows they are the system's own names (winuser.h); elsewhere these, with the same values. A file sees
// one set or the other, never both.
#pragma once

#if defined(_WIN32)
#include "platform/win32/WindowsApi.h"
#else
enum TVirtualKey : int {
    VK_BACK = 8,
    VK_TAB = 9,
    VK_RETURN = 13,
    VK_ESCAPE = 27,
    VK_SPACE = 32,
    VK_PRIOR = 33, // Page Up
    VK_NEXT = 34,  // Page Down
    VK_HOME = 36,
    VK_LEFT = 37,
    VK_UP = 38,
    VK_RIGHT = 39,
    VK_DOWN = 40,
    VK_F5 = 116,
    VK_F12 = 123,
};
#endif
