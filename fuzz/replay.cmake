# The fuzz targets without libFuzzer: each is linked with replay_main.cc and runs every seed
# of its corpus as a test, with the build's own flags (the sanitizer build's included).
set(replay_corpus ${CMAKE_CURRENT_SOURCE_DIR}/corpus)

function(add_replay_test name source)
  add_executable(${name}_replay ${source} replay_main.cc)
  target_link_libraries(${name}_replay PRIVATE ${ARGN})
  target_compile_definitions(${name}_replay PRIVATE FUZZ_DATA_DIR="${PROJECT_SOURCE_DIR}/data")
  add_test(NAME fuzz_replay_${name} COMMAND ${name}_replay ${replay_corpus}/${name})
  set_tests_properties(fuzz_replay_${name} PROPERTIES LABELS fuzz)
endfunction()

if(TARGET zelk_engine)
  add_replay_test(engine_run engine_run_fuzz.cc zelk_engine)
endif()
if(TARGET zelk_batch)
  add_replay_test(csv_reader csv_reader_fuzz.cc zelk_batch zelk_engine)
endif()
if(TARGET zelk_survey_file)
  add_replay_test(survey_reader survey_reader_fuzz.cc zelk_survey_file zelk_batch zelk_engine)
endif()
