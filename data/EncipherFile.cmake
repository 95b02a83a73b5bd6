# cmake -DTOOL=<glintmarsh-cipher> -DKEY=<key> -DINPUT=<plain file> -DOUTPUT=<enciphered file>
#   -P EncipherFile.cmake
# Writes the hexadecimal text of the enciphered input; a failure leaves no output behind.
get_filename_component(folder ${OUTPUT} DIRECTORY)
file(MAKE_DIRECTORY ${folder})
execute_process(COMMAND ${TOOL} enc ${KEY}
  INPUT_FILE ${INPUT}
  OUTPUT_FILE ${OUTPUT}.part
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  file(REMOVE ${OUTPUT}.part)
  message(FATAL_ERROR "enciphering ${INPUT} failed: ${result}")
endif()
file(RENAME ${OUTPUT}.part ${OUTPUT})
