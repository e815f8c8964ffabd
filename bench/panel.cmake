# The timeline panel's cost: ms a panel frame over the shipped script (a plain program; see the README).
if(VELLUM_HAS_PANEL)
  add_executable(vellum_panel_bench ${CMAKE_CURRENT_LIST_DIR}/PanelBench.cpp)
  target_include_directories(vellum_panel_bench PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(vellum_panel_bench PRIVATE vellum_panel vellum_edit vellum_engine)
  target_compile_definitions(vellum_panel_bench PRIVATE VELLUM_RUN_DIR="${VELLUM_RUN_DIR}")
endif()
