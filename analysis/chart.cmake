# The charts and the HTML page: a library of their own, drawn by cairo for PNG.
find_package(PkgConfig REQUIRED)
pkg_check_modules(CAIRO REQUIRED cairo)

add_library(zelk_chart
  ${CMAKE_CURRENT_LIST_DIR}/chart.cc
  ${CMAKE_CURRENT_LIST_DIR}/chart_png.cc
  ${CMAKE_CURRENT_LIST_DIR}/chart_svg.cc
)
target_include_directories(zelk_chart PUBLIC ${PROJECT_SOURCE_DIR})
target_include_directories(zelk_chart SYSTEM PRIVATE ${CAIRO_INCLUDE_DIRS})
# zelk links statically outside the sanitizer and fuzz builds: cairo's own dependencies must
# then be named too. A shared link takes only the ones it needs.
target_link_directories(zelk_chart PUBLIC ${CAIRO_STATIC_LIBRARY_DIRS})
target_link_libraries(zelk_chart PUBLIC ${CAIRO_STATIC_LIBRARIES})

add_executable(zelk_chart_tests
  ${CMAKE_CURRENT_LIST_DIR}/chart_test.cc
)
target_link_libraries(zelk_chart_tests PRIVATE zelk_chart GTest::gtest_main)
target_include_directories(zelk_chart_tests SYSTEM PRIVATE ${CAIRO_INCLUDE_DIRS})
gtest_discover_tests(zelk_chart_tests PROPERTIES LABELS chart)
