# The live spectrum in the running application: the main frame offscreen with the
# spectrum and IQ views, fed by the receiver stand-in at 40 frames/s. NETWORK: binds
# 127.0.0.79:50505 and a data port of the link; only loopback is used.
if(TARGET QuorelExShell AND TARGET QuorelReceiverSim AND TARGET DravinGraphDLL)
  add_executable(bench_live_spectrum ${CMAKE_CURRENT_LIST_DIR}/bench_live_spectrum.cpp)
  target_link_libraries(bench_live_spectrum PRIVATE
    QuorelExShell QuorelReceiverSim QuorelControlsTestSupport benchmark::benchmark)
  target_compile_definitions(bench_live_spectrum PRIVATE DRAVIN_GRAPH_LIBRARY="$<TARGET_FILE:DravinGraphDLL>")
  add_dependencies(bench_live_spectrum DravinGraphDLL)
endif()
