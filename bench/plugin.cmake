# fxplug's per-frame CPU work: the six tube sweeps of one paint.
add_executable(vellum_plugin_bench ${CMAKE_CURRENT_LIST_DIR}/PluginBench.cpp)
target_link_libraries(vellum_plugin_bench PRIVATE fxplug_static benchmark::benchmark_main)
