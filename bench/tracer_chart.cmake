# Signal tracer: one strip-chart repaint during replay of a 24-hour recording against
# the same chart with one record per pixel column.
if(TARGET QuorelSignalTracerUi)
  add_executable(bench_tracer_chart ${CMAKE_CURRENT_LIST_DIR}/bench_tracer_chart.cpp)
  target_link_libraries(bench_tracer_chart PRIVATE QuorelSignalTracerUi benchmark::benchmark)
endif()
