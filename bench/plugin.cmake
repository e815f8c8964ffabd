# fxplug's per-frame CPU work (the six tube sweeps of one paint), and whole vellum frames on a GL context.
add_executable(vellum_plugin_bench ${CMAKE_CURRENT_LIST_DIR}/PluginBench.cpp)
target_link_libraries(vellum_plugin_bench PRIVATE fxplug_static vellum_engine vellum_platform
  benchmark::benchmark_main)
target_include_directories(vellum_plugin_bench PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_definitions(vellum_plugin_bench PRIVATE VELLUM_PLUGIN_RUN_DIR="${VELLUM_RUN_DIR}")
add_dependencies(vellum_plugin_bench vellum)
