# Rendering of the graph library: one spectrum of 23,334 points into 1600 x 900, and a
# 200 ms render tick over all five graphs, through the library loaded with dlopen.
if(TARGET DravinGraphDLL)
  add_executable(bench_graph
    ${CMAKE_CURRENT_LIST_DIR}/bench_graph.cpp
    ${PROJECT_SOURCE_DIR}/DravinGraphDLL/demo/GraphLibrary.cpp)
  target_include_directories(bench_graph PRIVATE ${PROJECT_SOURCE_DIR}/DravinGraphDLL/demo)
  target_link_libraries(bench_graph PRIVATE DravinGraphApi Qt6::Widgets ${CMAKE_DL_LIBS} benchmark::benchmark)
  target_compile_definitions(bench_graph PRIVATE DRAVIN_GRAPH_LIBRARY="$<TARGET_FILE:DravinGraphDLL>")
  set_target_properties(bench_graph PROPERTIES AUTOMOC OFF)
  add_dependencies(bench_graph DravinGraphDLL)
endif()
