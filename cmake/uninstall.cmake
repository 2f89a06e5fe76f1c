# cmake -DMANIFEST=<build>/install_manifest.txt -P uninstall.cmake
# Removes what `cmake --install` put in place, as its manifest lists it, and the package's
# own documentation folder once it is empty. Folders shared with others stay.
if(NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR "Nothing to uninstall: ${MANIFEST} is missing; `cmake --install` writes "
                      "it when it installs")
endif()
file(STRINGS "${MANIFEST}" installed)
foreach(file IN LISTS installed)
  if(EXISTS "${file}" OR IS_SYMLINK "${file}")
    message(STATUS "Removing ${file}")
    file(REMOVE "${file}")
  endif()
  # The package's own documentation folders, once they are empty.
  get_filename_component(folder "${file}" DIRECTORY)
  while(folder MATCHES "/doc/console-programs(/examples)?$")
    file(GLOB left "${folder}/*")
    if(left)
      break()
    endif()
    file(REMOVE_RECURSE "${folder}")
    get_filename_component(folder "${folder}" DIRECTORY)
  endwhile()
endforeach()
