# cmake -DGROFF=<groff> -DPAGE=<page.1> -DOUTPUT=<name.txt> -P manual-text.cmake
# A manual page as a text file to read on Windows: formatted by groff for a UTF-8 terminal
# of 80 columns, without the overstrikes of bold and underline (-P-cbou), with Windows line
# ends.
execute_process(COMMAND ${GROFF} -man -Tutf8 -P-cbou ${PAGE}
                OUTPUT_VARIABLE text RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "groff could not format ${PAGE}")
endif()
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUTPUT} "${text}")
