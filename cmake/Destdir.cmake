# console_destdir(<variable> <DESTDIR> <folder>)
#   DESTDIR as an installation and its uninstall both read it: a whole path without a slash
#   at its end, a relative one taken from <folder> (the installation's own; for the uninstall,
#   which a build tool runs elsewhere, the shell's, which it still passes on in PWD); an empty
#   one stays empty.
function(console_destdir variable destdir folder)
  if(NOT destdir STREQUAL "")
    get_filename_component(destdir "${destdir}" ABSOLUTE BASE_DIR "${folder}")
    string(REGEX REPLACE "/+$" "" destdir "${destdir}")
  endif()
  set(${variable} "${destdir}" PARENT_SCOPE)
endfunction()
