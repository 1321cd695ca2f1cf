# The device model of the link library and its tests; included by this folder's
# CMakeLists.txt once the QuorelMFC target exists.

# The host program's version comes from the top-level project version.
foreach(part MAJOR MINOR PATCH TWEAK)
  set(QR_VER_${part} "${CMAKE_PROJECT_VERSION_${part}}")
  if(QR_VER_${part} STREQUAL "")
    set(QR_VER_${part} 0)
  endif()
endforeach()
configure_file(${CMAKE_CURRENT_LIST_DIR}/QrVersion.h.in
  ${CMAKE_CURRENT_BINARY_DIR}/generated/QrVersion.h @ONLY)

target_sources(QuorelMFC PRIVATE ${CMAKE_CURRENT_LIST_DIR}/CQrDeviceModel.cpp)
target_include_directories(QuorelMFC
  PUBLIC ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_CURRENT_BINARY_DIR}/generated)

quorel_add_gtest(device_model_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/test_device_model.cpp
  LIBS QuorelMFC)
