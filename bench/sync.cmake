# Sync script loading speed: a 1 MB script must load in well under one frame (16.7 ms at 60 Hz).
add_executable(vellum_bench_sync ${CMAKE_CURRENT_LIST_DIR}/SyncBench.cpp)
target_link_libraries(vellum_bench_sync PRIVATE vellum_sync benchmark::benchmark_main)
