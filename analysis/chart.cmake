# The charts and the HTML page, in the analysis library; PNG is drawn by cairo.
find_package(PkgConfig REQUIRED)
pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET GLOBAL cairo fontconfig)

target_sources(zelk_analysis PRIVATE
  chart.cc
  chart_command.cc
  chart_input.cc
  chart_png.cc
  chart_svg.cc
  html_report.cc
)
target_include_directories(zelk_analysis SYSTEM PRIVATE ${CAIRO_INCLUDE_DIRS})
# zelk links statically outside the sanitizer and fuzz builds: cairo's own dependencies must
# then be named too. A shared link takes only the ones it needs.
target_link_directories(zelk_analysis PUBLIC ${CAIRO_STATIC_LIBRARY_DIRS})
target_link_libraries(zelk_analysis PUBLIC ${CAIRO_STATIC_LIBRARIES})

add_executable(zelk_chart_tests
  chart_test.cc
  chart_command_test.cc
  html_report_test.cc
)
target_link_libraries(zelk_chart_tests PRIVATE zelk_analysis GTest::gtest_main)
target_include_directories(zelk_chart_tests SYSTEM PRIVATE ${CAIRO_INCLUDE_DIRS})
target_compile_definitions(zelk_chart_tests PRIVATE
  ZELK_DATA="${PROJECT_SOURCE_DIR}/data"
  ZELK_PROGRAM="$<TARGET_FILE:zelk>")
add_dependencies(zelk_chart_tests zelk)
gtest_discover_tests(zelk_chart_tests PROPERTIES LABELS chart)

# The report page and the SVG chart in headless Chromium (scripts/deps installs it); its
# screenshots stay in the build folder.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
  add_test(NAME chart_browser_page
           COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/browser/page_test.py
                   --zelk $<TARGET_FILE:zelk> --input ${PROJECT_SOURCE_DIR}/data/regions.csv
                   --tables ${PROJECT_SOURCE_DIR}/data
                   --out ${CMAKE_CURRENT_BINARY_DIR}/browser)
  set_tests_properties(chart_browser_page PROPERTIES LABELS "chart;browser")
endif()
