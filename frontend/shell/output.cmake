# Running the engine, output routing (printing, the viewer, the copy to disk) and the
# utility menu; included from frontend/CMakeLists.txt.
set(_out ${CMAKE_CURRENT_LIST_DIR})
add_library(nuvir_output
  ${_out}/mortrun.cc
  ${_out}/print_stream.cc
  ${_out}/viewer.cc
  ${_out}/run_engine.cc
  ${_out}/output_routing.cc
  ${_out}/utility.cc
  ${_out}/output_screens.cc
)
target_include_directories(nuvir_output PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(nuvir_output PUBLIC nuvir_shell)

add_executable(output_tests
  ${_out}/viewer_test.cc
  ${_out}/mortrun_test.cc
  ${_out}/output_routing_test.cc
  ${_out}/utility_test.cc
)
target_link_libraries(output_tests PRIVATE nuvir_output GTest::gtest_main)
gtest_discover_tests(output_tests PROPERTIES LABELS output)

# The run tests start the real engine.
target_sources(output_tests PRIVATE ${_out}/run_engine_test.cc)
target_compile_definitions(output_tests PRIVATE
  ZELK_PROGRAM="$<TARGET_FILE:zelk>"
  NUVIR_DATA_DIR="${PROJECT_SOURCE_DIR}/data")
add_dependencies(output_tests zelk)
