# The QuorelEx map page offscreen under an hour of logged points, against empty
# script calls. Tiles point at a dead loopback port: nothing leaves the machine.
if(TARGET QuorelExShell)
  add_executable(bench_map_page ${CMAKE_CURRENT_LIST_DIR}/bench_map_page.cpp)
  target_link_libraries(bench_map_page PRIVATE QuorelExShell benchmark::benchmark)
endif()
