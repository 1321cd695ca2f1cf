# The spreadsheet report of a 24-hour recording against libxlsxwriter writing the same
# numbers by itself, and the memory either needs.
if(TARGET QuorelReport)
  add_executable(bench_report ${CMAKE_CURRENT_LIST_DIR}/bench_report.cpp)
  target_link_libraries(bench_report PRIVATE QuorelReport PkgConfig::XLSXWRITER Qt6::Core benchmark::benchmark)
endif()
