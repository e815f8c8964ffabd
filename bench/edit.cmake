# Edit reload benchmark: what bringing the parts to the time costs after a timeline edit (a plain program,
# not a test: run it by hand, see the README).
add_executable(vellum_edit_reload_bench ${CMAKE_CURRENT_LIST_DIR}/EditReloadBench.cpp)
target_link_libraries(vellum_edit_reload_bench PRIVATE vellum_runtime vellum_parts vellum_edit)
target_compile_definitions(vellum_edit_reload_bench PRIVATE VELLUM_RUN_DIR="${VELLUM_RUN_DIR}")
add_dependencies(vellum_edit_reload_bench vellum_content fxplug vellum)
