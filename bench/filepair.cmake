# Partial save and file copy of a large IQ file against cp of the same file, and the
# time from a stop request to the job's return.
if(TARGET Quorel2FileUtilCore AND TARGET Quorel2FileUtilTestKit)
  add_executable(bench_filepair ${CMAKE_CURRENT_LIST_DIR}/bench_filepair.cpp)
  target_link_libraries(bench_filepair PRIVATE Quorel2FileUtilCore Quorel2FileUtilTestKit benchmark::benchmark)
endif()
