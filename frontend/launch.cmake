# The command line and the choice of the machine folder, before the terminal is taken over.
add_library(nuvir_launch launch.cc)
target_include_directories(nuvir_launch PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(nuvir_launch PUBLIC nuvir_platform)
target_compile_definitions(nuvir_launch PRIVATE NUVIR_VERSION="${PROJECT_VERSION}")
if(TARGET NUVIR)
  target_link_libraries(NUVIR PRIVATE nuvir_launch)
endif()

add_executable(launch_tests launch_test.cc)
target_link_libraries(launch_tests PRIVATE nuvir_launch GTest::gtest_main)
target_compile_definitions(launch_tests PRIVATE NUVIR_TEST_VERSION="${PROJECT_VERSION}")
gtest_discover_tests(launch_tests PROPERTIES LABELS shell)
