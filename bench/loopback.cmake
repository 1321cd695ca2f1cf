# The receive path end to end on loopback: the receiver stand-in streams into the link
# at full speed and at a gigabit line's rate. NETWORK: binds 127.0.0.77:50505 and a
# data port of the link; only loopback is used.
if(TARGET QuorelMFC AND TARGET QuorelReceiverSim)
  add_executable(bench_loopback ${CMAKE_CURRENT_LIST_DIR}/bench_loopback.cpp)
  target_link_libraries(bench_loopback PRIVATE QuorelMFC QuorelReceiverSim benchmark::benchmark)
endif()
