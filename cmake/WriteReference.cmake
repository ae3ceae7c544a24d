# Writes what `wbforms classes --markdown` prints into OUTPUT: cmake -DWBFORMS=PROGRAM
# -DOUTPUT=FILE -P WriteReference.cmake
get_filename_component(directory ${OUTPUT} DIRECTORY)
file(MAKE_DIRECTORY ${directory})
execute_process(COMMAND ${WBFORMS} classes --markdown OUTPUT_FILE ${OUTPUT}.new
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${WBFORMS} classes --markdown failed (${result})")
endif()
file(RENAME ${OUTPUT}.new ${OUTPUT})
