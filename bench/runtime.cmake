# Runtime benchmarks: the music position query, the frame pass, and start-up to the first frame.
add_executable(bench_runtime ${CMAKE_CURRENT_LIST_DIR}/RuntimeBench.cpp)
target_link_libraries(bench_runtime PRIVATE vellum_runtime benchmark::benchmark)
target_compile_definitions(bench_runtime PRIVATE VELLUM_RUN_DIR="${VELLUM_RUN_DIR}")
