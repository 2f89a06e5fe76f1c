# cmake -DGROFF=<groff> -DPAGE=<page.1> -DOUTPUT=<name.txt> -P manual-text.cmake
# A manual page as a text file to read on Windows: its Windows sections, in plain ASCII,
# with Windows line ends.
include(${CMAKE_CURRENT_LIST_DIR}/PageText.cmake)
console_page_text(${GROFF} ${PAGE} TRUE text)
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUTPUT} "${text}")
