# The charts and the HTML page, in the analysis library. PNG is drawn by cairo in a program of
# its own (zelk/CMakeLists.txt), which zelk hands the drawing to: cairo and the libraries it
# draws with would otherwise be linked into zelk and paid for at every start of it.
target_sources(zelk_analysis PRIVATE
  chart.cc
  chart_command.cc
  chart_input.cc
  chart_png_request.cc
  chart_svg.cc
  html_report.cc
  page_overview.cc
)
# A page in the browser starts no programs: web/ says the PNG is not drawn there.
if(EMSCRIPTEN)
  return()
endif()
target_sources(zelk_analysis PRIVATE chart_png_program.cc)
find_package(PkgConfig REQUIRED)
pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET GLOBAL cairo fontconfig)
# From the folder above the program's: an installation's prefix, or the build folder.
target_compile_definitions(zelk_analysis PRIVATE ZELK_PNG_PROGRAM="${NUVIR_PNG_PROGRAM}")

# cairo's drawing, for the PNG program and the tests.
add_library(zelk_png chart_png.cc)
target_link_libraries(zelk_png PUBLIC zelk_analysis PkgConfig::CAIRO)

add_executable(zelk_chart_tests
  chart_test.cc
  chart_panels_test.cc
  chart_command_test.cc
  chart_png_test.cc
  html_report_test.cc
)
target_link_libraries(zelk_chart_tests PRIVATE zelk_png GTest::gtest_main)
target_compile_definitions(zelk_chart_tests PRIVATE
  ZELK_DATA="${PROJECT_SOURCE_DIR}/data"
  ZELK_PROGRAM="$<TARGET_FILE:zelk>")
# One folder below the build folder, as zelk is, the tests find the PNG program as zelk does.
add_dependencies(zelk_chart_tests zelk zelk-png)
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
