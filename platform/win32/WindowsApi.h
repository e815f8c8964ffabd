// windows.h without its rarely used parts, and without the min and max macros that break std::min and
// std::max: the one way the platform's files include it.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
