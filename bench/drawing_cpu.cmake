# QuorelEx's drawing cost under Xvfb, as shipped against the software backend forced,
# with the demo layout connected to the receiver stand-in. NETWORK: the stand-in binds
# 127.0.0.2 on the suite's ports; only loopback is used. Needs Xvfb.
if(TARGET QuorelEx AND TARGET receiver-sim AND TARGET quorel-demo-tiles)
  add_executable(bench_drawing_cpu
    ${CMAKE_CURRENT_LIST_DIR}/bench_drawing_cpu.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BenchChildProcess.cpp)
  target_link_libraries(bench_drawing_cpu PRIVATE benchmark::benchmark)
  target_compile_definitions(bench_drawing_cpu PRIVATE
    QUOREL_APP="$<TARGET_FILE:QuorelEx>"
    QUOREL_RECEIVER_SIM="$<TARGET_FILE:receiver-sim>"
    QUOREL_DEMO_TILES="$<TARGET_FILE:quorel-demo-tiles>")
  add_dependencies(bench_drawing_cpu QuorelEx receiver-sim quorel-demo-tiles DravinGraphDLL)
endif()
