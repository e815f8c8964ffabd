# Cross-compiling for 32-bit Windows with Debian's mingw-w64 (posix threads: std::thread needs them).
# VELLUM_WIN_DEPS names the prefix the Windows libraries (libmpg123, googletest) were installed into.
# Built only: no emulator, as running 32-bit programs under Wine needs the i386 architecture's packages.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)
set(VELLUM_WIN_HOST i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
