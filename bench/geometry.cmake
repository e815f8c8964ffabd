# Geometry benchmarks: reading a model, the grid's per-frame texture coordinates, key-frame interpolation.
add_executable(bench_geometry ${CMAKE_CURRENT_LIST_DIR}/GeometryBench.cpp)
target_link_libraries(bench_geometry PRIVATE vellum_parts benchmark::benchmark)
