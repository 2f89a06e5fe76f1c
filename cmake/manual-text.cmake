# cmake -DGROFF=<groff> -DPAGE=<page.1> -DOUTPUT=<name.txt> -P manual-text.cmake
# A manual page as a text file to read on Windows: its Windows sections (the register W),
# formatted by groff for a terminal of 80 columns in plain ASCII, which every Windows
# console and editor shows as it is, without the overstrikes of bold and underline
# (-P-cbou), and with Windows line ends.
execute_process(COMMAND ${GROFF} -man -Tascii -rW1 -P-cbou ${PAGE}
                OUTPUT_VARIABLE text RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "groff could not format ${PAGE}")
endif()
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUTPUT} "${text}")
