# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (posix threads: std::thread needs them).
# VELLUM_WIN_DEPS names the prefix the Windows libraries (libmpg123, googletest) were installed into.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(VELLUM_WIN_HOST x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)

# Tests run under Wine; its 64-bit loader directly (the wine wrapper looks for a 32-bit one first).
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine64)
