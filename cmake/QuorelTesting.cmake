# quorel_add_gtest(<name> SOURCES <files...> LIBS <targets...> [NETWORK] [QT])
#
# One GoogleTest program, each of its cases registered with CTest.
# NETWORK: the cases bind the link's fixed UDP ports, so they take one shared
#          resource lock and never run beside each other.
# QT:      the cases create widgets; they run on the offscreen platform.
enable_testing()
set(QUOREL_SANITIZER_DEFAULTS ${CMAKE_CURRENT_LIST_DIR}/SanitizerDefaults.cpp)
include(GoogleTest)
find_package(GTest REQUIRED)

function(quorel_add_gtest name)
  cmake_parse_arguments(ARG "NETWORK;QT" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  set(props "")
  set(env "")
  if(ARG_NETWORK)
    list(APPEND props RESOURCE_LOCK quorel_udp_ports)
  endif()
  if(ARG_QT)
    list(APPEND env "QT_QPA_PLATFORM=offscreen")
  endif()
  if(QUOREL_SANITIZE)
    # The settings are built in: test discovery passes only one ENVIRONMENT value on.
    target_sources(${name} PRIVATE ${QUOREL_SANITIZER_DEFAULTS})
  endif()
  if(env)
    list(APPEND props ENVIRONMENT "${env}")
  endif()
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 120 ${props})
endfunction()
