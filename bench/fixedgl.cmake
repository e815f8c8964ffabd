# FixedGL: whole plug-in frames drawn through the layer on an ES 3.0 context, and the same frames drawn by
# the shipped libraries on the fixed-function pipeline. Needs the tests' builds of the plug-ins.
if(TARGET fxplug_through_fixedgl)
  set(OpenGL_GL_PREFERENCE GLVND)
  find_package(OpenGL REQUIRED COMPONENTS OpenGL)
  add_executable(vellum_fixedgl_bench ${CMAKE_CURRENT_LIST_DIR}/FixedGLBench.cpp)
  target_link_libraries(vellum_fixedgl_bench PRIVATE fxplug_through_fixedgl vellumplug_through_fixedgl vellum_fixedgl
    vellum_platform OpenGL::GL benchmark::benchmark_main)
  target_include_directories(vellum_fixedgl_bench PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_definitions(vellum_fixedgl_bench PRIVATE VELLUM_RUN_DIR="${VELLUM_RUN_DIR}")
  add_dependencies(vellum_fixedgl_bench fxplug vellum)
endif()
