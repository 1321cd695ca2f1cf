# The link's processing path from stream fragments to a converted spectrum, at every
# point count in use; compare with bench_fft's transform of the same size.
if(TARGET QuorelMFC)
  add_executable(bench_spectrum ${CMAKE_CURRENT_LIST_DIR}/bench_spectrum.cpp)
  target_link_libraries(bench_spectrum PRIVATE QuorelMFC benchmark::benchmark)
endif()
