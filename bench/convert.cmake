# One frame's spectrum conversion against the bare transform of the same size, at
# every point count in use, with the error against the exact formula and the heap
# allocations per frame.
if(TARGET QuorelMFC)
  add_executable(bench_convert ${CMAKE_CURRENT_LIST_DIR}/bench_convert.cpp ${CMAKE_CURRENT_LIST_DIR}/BenchAllocCounter.cpp)
  target_include_directories(bench_convert PRIVATE ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(bench_convert PRIVATE QuorelMFC benchmark::benchmark)
endif()
