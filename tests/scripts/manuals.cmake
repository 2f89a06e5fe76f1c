# cmake -DGROFF=<groff> -DPAGES=<folder> -DEXAMPLES=<folder> -DPROGRAMS=a,b -P manuals.cmake
# Each program's manual page, as Linux shows it and as the Windows manual is made from it:
# its example shows the example input and, run on it, exactly the example's output.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/PageText.cmake)
string(REPLACE "," ";" programs "${PROGRAMS}")
foreach(program IN LISTS programs)
  file(READ ${EXAMPLES}/${program}.txt input)
  file(READ ${EXAMPLES}/${program}.expected output)
  foreach(register 0 1)
    console_page_text(${GROFF} ${PAGES}/${program}.1 ${register} page)
    # The example block: its lines, each indented as the page indents them.
    string(REGEX MATCH "\n( +)(\\$ cat|C:\\\\>type) ([^\n]+)\n" shown "${page}")
    if(NOT shown)
      message(FATAL_ERROR "${program}.1 (W=${register}): no example of its input")
    endif()
    set(indent "${CMAKE_MATCH_1}")
    set(file "${CMAKE_MATCH_3}")
    # The input, the run on it, the output.
    string(REGEX REPLACE "\n$" "" input_lines "${input}")
    string(REPLACE "\n" "\n${indent}" shown_input "${indent}${input_lines}")
    string(REGEX REPLACE "\n$" "" output_lines "${output}")
    string(REPLACE "\n" "\n${indent}" shown_output "${indent}${output_lines}")
    if(register EQUAL 0)
      set(run "${indent}$ ${program} ${file}")
    else()
      set(run "${indent}C:\\>${program} ${file}")
    endif()
    # An empty line of the example is empty on the page, with no indent.
    set(shown "${shown_input}\n${run}\n${shown_output}\n")
    string(REGEX REPLACE " +\n" "\n" shown "${shown}")
    string(FIND "${page}" "${shown}" at)
    if(at LESS 0)
      message(FATAL_ERROR "${program}.1 (W=${register}): its example does not show\n"
                          "${shown}but\n${page}")
    endif()
  endforeach()
endforeach()
message("The examples of ${PROGRAMS} show their inputs and outputs")
