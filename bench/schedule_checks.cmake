# The scheduler's Start checks over many every-day schedules, against listing each
# schedule's year of starts once.
if(TARGET QuorelRecordingCore)
  add_executable(bench_schedule_checks ${CMAKE_CURRENT_LIST_DIR}/bench_schedule_checks.cpp)
  target_include_directories(bench_schedule_checks PRIVATE ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(bench_schedule_checks PRIVATE QuorelRecordingCore benchmark::benchmark)
endif()
