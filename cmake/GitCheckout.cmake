# console_git_checkout(<variable> <source directory>)
#   Sets <variable> to the git command for the sources when they are the top of a git
#   checkout, and to nothing when they are not: a tree copied out of git, or one inside
#   another project's checkout. The checkout may belong to another user, as in a container.
function(console_git_checkout variable source)
  set(git git -c safe.directory=* -C ${source})
  execute_process(COMMAND ${git} rev-parse --show-toplevel OUTPUT_VARIABLE top
                  RESULT_VARIABLE status OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  get_filename_component(top "${top}" REALPATH)
  get_filename_component(source "${source}" REALPATH)
  if(status EQUAL 0 AND top STREQUAL source)
    set(${variable} ${git} PARENT_SCOPE)
  else()
    set(${variable} "" PARENT_SCOPE)
  endif()
endfunction()
