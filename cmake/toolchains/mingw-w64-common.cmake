# Shared by the mingw-w64 toolchain files, which set VELLUM_WIN_HOST first.
set(CMAKE_C_COMPILER ${VELLUM_WIN_HOST}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VELLUM_WIN_HOST}-g++-posix)
set(CMAKE_RC_COMPILER ${VELLUM_WIN_HOST}-windres)

# try_compile projects read this file again and see only the variables listed here.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VELLUM_WIN_DEPS)
if(NOT VELLUM_WIN_DEPS AND DEFINED ENV{VELLUM_WIN_DEPS})
  set(VELLUM_WIN_DEPS $ENV{VELLUM_WIN_DEPS})
endif()

set(CMAKE_FIND_ROOT_PATH /usr/${VELLUM_WIN_HOST} ${VELLUM_WIN_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config sees the Windows prefix only, never the build machine's libraries.
set(ENV{PKG_CONFIG_LIBDIR} "${VELLUM_WIN_DEPS}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# Programs and DLLs carry the compiler's runtime inside: a DLL that needs libstdc++, libgcc or libwinpthread
# beside it fails to load on a machine without them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")

# zlib (under libpng) linked in as well, not as zlib1.dll.
set(ZLIB_USE_STATIC_LIBS ON)
