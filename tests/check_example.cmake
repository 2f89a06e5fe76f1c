# cmake -DEMULATOR=... -DPROGRAM=... -DEXAMPLE=<examples/name> -DOUTPUT=<file> -P check_example.cmake
# Runs a Windows build of a program on its example: the output must be exactly the expected
# one with Windows line ends, the pause's prompt nowhere in it, since input from a file is
# not waited on. Output goes through a file, read as hex, so that its carriage returns are
# kept.
execute_process(COMMAND ${EMULATOR} ${PROGRAM}
                INPUT_FILE ${EXAMPLE}.txt
                OUTPUT_FILE ${OUTPUT}
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} ended with status ${status}")
endif()
file(READ ${OUTPUT} output HEX)
file(READ ${EXAMPLE}.expected expected)
string(REPLACE "\n" "\r\n" expected "${expected}")
string(HEX "${expected}" expected)
if(NOT output STREQUAL expected)
  file(READ ${OUTPUT} text)
  message(FATAL_ERROR "${PROGRAM} wrote (in hex)\n${output}\ninstead of\n${expected}\n${text}")
endif()
file(READ ${OUTPUT} text)
message("${PROGRAM}: exact output with CR LF line ends:\n${text}")
