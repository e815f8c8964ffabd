# Capture benchmark: the whole demo rendered offline at 60 frames a second into a video.
add_executable(bench_capture ${CMAKE_CURRENT_LIST_DIR}/CaptureBench.cpp)
target_link_libraries(bench_capture PRIVATE vellum_contract benchmark::benchmark)
target_compile_definitions(bench_capture PRIVATE VELLUM_RUN_DIR="${VELLUM_RUN_DIR}")
