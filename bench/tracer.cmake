# Signal tracer: load and CSV export of a 24-hour project file against a raw read and
# UTF-16 decode of the same file.
if(TARGET QuorelSignalTracerCore AND TARGET Quorel2FileUtilTestKit)
  add_executable(bench_tracer ${CMAKE_CURRENT_LIST_DIR}/bench_tracer.cpp)
  target_link_libraries(bench_tracer PRIVATE QuorelSignalTracerCore Quorel2FileUtilTestKit benchmark::benchmark)
endif()
