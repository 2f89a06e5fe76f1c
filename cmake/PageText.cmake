# console_page_text(<groff> <page> <windows> <variable>)
#   A manual page as text: formatted by groff for a terminal of 80 columns, in plain ASCII
#   without the overstrikes of bold and underline (-P-cbou), as every terminal, console and
#   editor shows it; with <windows> true, its Windows sections (the register W) in place of
#   its Linux ones.
function(console_page_text groff page windows variable)
  set(register 0)
  if(windows)
    set(register 1)
  endif()
  execute_process(COMMAND ${groff} -man -Tascii -rW${register} -P-cbou ${page}
                  OUTPUT_VARIABLE text RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "groff could not format ${page}")
  endif()
  set(${variable} "${text}" PARENT_SCOPE)
endfunction()
