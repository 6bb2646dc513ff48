# Turns one scdoc source into troff and a compressed copy for installing.
# Arguments: SCDOC, GZIP, IN (the source), OUT (the troff file).
execute_process(COMMAND ${SCDOC} INPUT_FILE ${IN} OUTPUT_FILE ${OUT}.tmp RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  file(REMOVE ${OUT}.tmp)
  message(FATAL_ERROR "scdoc failed on ${IN}")
endif()
file(RENAME ${OUT}.tmp ${OUT})
# -n: no name or time stamp, so the package is the same from build to build.
execute_process(COMMAND ${GZIP} -9n INPUT_FILE ${OUT} OUTPUT_FILE ${OUT}.gz RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "gzip failed on ${OUT}")
endif()
