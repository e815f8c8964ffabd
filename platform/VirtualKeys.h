// The key codes handed to key handlers: the classic virtual-key numbers the demo's handlers test (Windows'
// VK_ codes, whose values the Windows backend hands over as they come and checks against these).
#pragma once

enum TVirtualKey : int {
    kVkBack = 8,
    kVkTab = 9,
    kVkReturn = 13,
    kVkEscape = 27,
    kVkSpace = 32,
    kVkPrior = 33, // Page Up
    kVkNext = 34,  // Page Down
    kVkEnd = 35,
    kVkHome = 36,
    kVkLeft = 37,
    kVkUp = 38,
    kVkRight = 39,
    kVkDown = 40,
    kVkDelete = 46,
    kVkF1 = 112, // F1 to F12 follow each other
    kVkF2 = 113,
    kVkF5 = 116,
    kVkF12 = 123,
};
