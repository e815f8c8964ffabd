# Section benchmark: every section of the shipped script against a floor frame, ms a frame (a plain program,
# not a test: run it by hand, see the README).
add_executable(vellum_section_bench ${CMAKE_CURRENT_LIST_DIR}/SectionBench.cpp)
target_link_libraries(vellum_section_bench PRIVATE vellum_capture_lib)
target_compile_definitions(vellum_section_bench PRIVATE VELLUM_RUN_DIR="${VELLUM_RUN_DIR}")
add_dependencies(vellum_section_bench vellum_content fxplug vellum)
