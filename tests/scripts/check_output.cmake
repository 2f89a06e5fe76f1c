# cmake -DEMULATOR=... -DPROGRAM=... -DINPUT=<file> -DEXPECTED=<file> -DOUTPUT=<file>
#       [-DARGS=<argument>] [-DCRLF=ON] [-DENDING=ON] -P check_output.cmake
# Runs a Windows build of a program, its input from a file and its output to one: the output
# must be exactly the expected bytes (with ENDING, end with them), with Windows line ends
# when CRLF is set, and so hold nothing else, the pause's prompt included. Output goes through a file, read as hex, so that its
# carriage returns are kept.
execute_process(COMMAND ${EMULATOR} ${PROGRAM} ${ARGS}
                INPUT_FILE ${INPUT}
                OUTPUT_FILE ${OUTPUT}
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} ended with status ${status}")
endif()
file(READ ${OUTPUT} output HEX)
if(CRLF)
  file(READ ${EXPECTED} expected)
  string(REPLACE "\n" "\r\n" expected "${expected}")
  string(HEX "${expected}" expected)
else()
  file(READ ${EXPECTED} expected HEX)
endif()
if(ENDING)
  string(LENGTH "${output}" length)
  string(LENGTH "${expected}" wanted)
  if(length GREATER wanted)
    math(EXPR start "${length} - ${wanted}")
    string(SUBSTRING "${output}" ${start} -1 output)
  endif()
endif()
if(NOT output STREQUAL expected)
  file(READ ${OUTPUT} text)
  message(FATAL_ERROR "${PROGRAM} wrote (in hex)\n${output}\ninstead of\n${expected}\n${text}")
endif()
message("${PROGRAM}: exactly the bytes expected")
