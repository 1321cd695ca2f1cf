# One transform and one replan of the FFT engine at every point count in use.
if(TARGET QuorelFft)
  add_executable(bench_fft ${CMAKE_CURRENT_LIST_DIR}/bench_fft.cpp)
  target_link_libraries(bench_fft PRIVATE QuorelFft benchmark::benchmark)
endif()
