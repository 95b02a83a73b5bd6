# Pipes a plain XML file through glintmarsh-cipher and reads the result back with the
# program's own storage code (storage_spec_reader), then checks the tool's other paths.
#   cmake -DTOOL=... -DREADER=... -DPLAIN=... -DWORK=... -P cipher_tool_check.cmake
set(key "GlintEngineData-2026")
file(MAKE_DIRECTORY ${WORK})

function(expect_success what rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what} failed with ${rc}")
  endif()
endfunction()

execute_process(COMMAND ${TOOL} enc ${key} INPUT_FILE ${PLAIN} OUTPUT_FILE ${WORK}/sample.dat RESULT_VARIABLE rc)
expect_success("enc" "${rc}")
file(READ ${WORK}/sample.dat hex)
if(NOT hex MATCHES "^[0-9A-F]+$")
  message(FATAL_ERROR "enc wrote something else than hexadecimal digits")
endif()

execute_process(COMMAND ${READER} "file=${WORK}/sample.dat\\cryptkey=${key}" OUTPUT_VARIABLE xml RESULT_VARIABLE rc)
expect_success("reading the enciphered file back" "${rc}")
if(NOT xml MATCHES "caption=\"Zoë &amp; the web\"" OR NOT xml MATCHES "name=\"ScreenWidth\" value=\"640\"")
  message(FATAL_ERROR "the storage read back differs: ${xml}")
endif()
execute_process(COMMAND ${READER} "file=${WORK}/sample.dat\\cryptkey=another-key" RESULT_VARIABLE rc ERROR_QUIET)
if(rc EQUAL 0)
  message(FATAL_ERROR "the file read back as XML under another key")
endif()

foreach(form "" "--raw")
  execute_process(COMMAND ${TOOL} enc ${key} ${form} INPUT_FILE ${PLAIN} OUTPUT_FILE ${WORK}/coded RESULT_VARIABLE rc)
  expect_success("enc ${form}" "${rc}")
  execute_process(COMMAND ${TOOL} dec ${key} ${form} INPUT_FILE ${WORK}/coded OUTPUT_FILE ${WORK}/decoded RESULT_VARIABLE rc)
  expect_success("dec ${form}" "${rc}")
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${PLAIN} ${WORK}/decoded RESULT_VARIABLE rc)
  expect_success("the round trip ${form}" "${rc}")
endforeach()

foreach(args "" "enc" "sideways;${key}" "enc;${key};--hex" "dec;${key};--raw;extra")
  execute_process(COMMAND ${TOOL} ${args} INPUT_FILE ${PLAIN} OUTPUT_QUIET ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(rc EQUAL 0 OR err STREQUAL "")
    message(FATAL_ERROR "bad usage '${args}' was accepted (exit ${rc})")
  endif()
endforeach()
