# cmake -DGROFF=<groff> -DPAGE=<program.1> -DPROGRAM_DIR=<bin> -DWORK=<folder>
#       -DEXPECTED=<text> -P sequence_recipe.cmake
# The command a manual page gives for a FASTA file, as the page shows it, run by the shell
# on a small one named as the page names it: exactly the expected output.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/PageText.cmake)
console_page_text(${GROFF} ${PAGE} FALSE page)
string(REGEX MATCH "\n *([^\n]*grep -vc[^\n]*)\n" found "${page}")
if(NOT found)
  message(FATAL_ERROR "${PAGE}: no command for FASTA files")
endif()
set(command "${CMAKE_MATCH_1}")
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(WRITE ${WORK}/f.fa ">chr1 a test\nACGTNacgt\nGGA\n>chr2\nttAC\n")
execute_process(COMMAND ${CMAKE_COMMAND} -E env PATH=${PROGRAM_DIR}:$ENV{PATH}
                        sh -c "${command}"
                WORKING_DIRECTORY ${WORK} OUTPUT_VARIABLE output RESULT_VARIABLE status)
string(REPLACE "\\n" "\n" EXPECTED "${EXPECTED}")
if(NOT status EQUAL 0 OR NOT output STREQUAL EXPECTED)
  message(FATAL_ERROR "${command}\nended with ${status} and wrote\n${output}\ninstead of\n"
                      "${EXPECTED}")
endif()
message("${command}: as expected")
