# The page against the native zelk: every command in WebAssembly under Node, and the page
# itself in headless Chromium. Skipped where scripts/web has not built the page (unless
# NUVIR_WEB_REQUIRED is set, as scripts/test sets it).
find_program(NODE node)
if(NODE)
  add_test(NAME web_commands
           COMMAND ${NODE} ${CMAKE_CURRENT_SOURCE_DIR}/node_test.js ${NUVIR_WEB_PAGE}
                   $<TARGET_FILE:zelk> ${PROJECT_SOURCE_DIR}/data)
  set_tests_properties(web_commands PROPERTIES LABELS web SKIP_RETURN_CODE 77)
endif()
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND AND NODE)
  add_test(NAME web_page
           COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/page_test.py
                   --page ${NUVIR_WEB_PAGE} --zelk $<TARGET_FILE:zelk> --node ${NODE}
                   --data ${PROJECT_SOURCE_DIR}/data --out ${CMAKE_CURRENT_BINARY_DIR}/page)
  set_tests_properties(web_page PROPERTIES LABELS "web;browser" SKIP_RETURN_CODE 77)
endif()
