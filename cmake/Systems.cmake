# What each system's compiler and libraries need, apart from which targets are built: flags, and where
# libmpg123 comes from. Included once by the root CMakeLists.txt, before any target.
if(WIN32)
  # mingw: M_PI and friends under strict C++, and its own printf for %zu and %lld (platform/Log.h).
  add_compile_definitions(_USE_MATH_DEFINES __USE_MINGW_ANSI_STDIO=1)
endif()

if(EMSCRIPTEN)
  # The browser build: libmpg123 built with emcc by tools/build-web.sh into VELLUM_WEB_DEPS.
  set(VELLUM_WEB_DEPS "" CACHE PATH "Where tools/build-web.sh installed libmpg123 built for the browser")
  # Errors travel as exceptions, which emscripten leaves uncatchable unless asked.
  add_compile_options(-fexceptions)
  add_link_options(-fexceptions)
  add_library(PkgConfig::MPG123 STATIC IMPORTED GLOBAL)
  set_target_properties(PkgConfig::MPG123 PROPERTIES IMPORTED_LOCATION ${VELLUM_WEB_DEPS}/lib/libmpg123.a
    INTERFACE_INCLUDE_DIRECTORIES ${VELLUM_WEB_DEPS}/include)
else()
  pkg_check_modules(MPG123 REQUIRED IMPORTED_TARGET GLOBAL libmpg123)
  if(WIN32)
    # The static library's own needs (shlwapi) are in Libs.private only.
    list(REMOVE_ITEM MPG123_STATIC_LIBRARIES mpg123)
    set_property(TARGET PkgConfig::MPG123 APPEND PROPERTY INTERFACE_LINK_LIBRARIES ${MPG123_STATIC_LIBRARIES})
  endif()
endif()
