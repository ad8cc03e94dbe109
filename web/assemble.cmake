cmake_minimum_required(VERSION 3.25)
# nuvir.html from its parts: the page's HTML, its script, and the worker's script with the
# engine's, which the page starts as a Web Worker from a blob (a page opened from file:// can
# load no other file).
file(READ ${PAGE} html)
file(READ ${PAGE_SCRIPT} page_script)
file(READ ${WORKER} worker)
file(READ ${ENGINE} engine)
foreach(part page_script worker engine)
  string(FIND "${${part}}" "</script" closing)
  if(NOT closing EQUAL -1)
    message(FATAL_ERROR "${part} holds </script, which would end its element")
  endif()
endforeach()
string(REPLACE "@ENGINE@" "${engine}" html "${html}")
string(REPLACE "@WORKER@" "${worker}" html "${html}")
string(REPLACE "@PAGE_SCRIPT@" "${page_script}" html "${html}")
string(REPLACE "@VERSION@" "${VERSION}" html "${html}")
file(WRITE ${OUT} "${html}")
