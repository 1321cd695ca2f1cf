# A play file's log taken in by the running application: the main frame with the power
# and GPS views, and a sender on loopback standing in for the receiver that sends a
# 24-hour log as fast as the link takes it. NETWORK: sends from 127.0.0.83 to one of
# the link's data ports on 127.0.0.1; only loopback is used.
if(TARGET QuorelExShell AND TARGET DravinGraphDLL AND TARGET Quorel2FileUtilTestKit)
  add_executable(bench_log_intake ${CMAKE_CURRENT_LIST_DIR}/bench_log_intake.cpp)
  target_link_libraries(bench_log_intake PRIVATE
    QuorelExShell QuorelControlsTestSupport Quorel2FileUtilTestKit benchmark::benchmark)
  target_compile_definitions(bench_log_intake PRIVATE DRAVIN_GRAPH_LIBRARY="$<TARGET_FILE:DravinGraphDLL>")
  add_dependencies(bench_log_intake DravinGraphDLL)
endif()
