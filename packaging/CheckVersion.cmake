# Runs PROGRAM --version and fails unless it exits 0 printing exactly
# "EXPECTED" and a newline, with nothing on stderr.
execute_process(COMMAND ${PROGRAM} --version
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc STREQUAL "0" OR NOT out STREQUAL "${EXPECTED}\n" OR NOT err STREQUAL "")
  message(FATAL_ERROR "${PROGRAM} --version: exit ${rc}, stdout \"${out}\", stderr \"${err}\"; "
                      "expected exit 0 and \"${EXPECTED}\"")
endif()
