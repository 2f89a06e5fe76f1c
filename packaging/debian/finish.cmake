# Run by CPack on the files staged for each package (CPACK_PRE_BUILD_SCRIPTS). For the .deb,
# what Debian asks of a package beyond the installation: compressed manual pages, a
# compressed changelog, and the lintian override for the static programs.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
set(here ${CMAKE_CURRENT_LIST_DIR})
set(usr ${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})
set(doc ${usr}/share/doc/${CPACK_PACKAGE_NAME})

# gzip -n: no name or time stamp, so that the package is the same each time it is made.
function(compress file)
  execute_process(COMMAND gzip -9nf ${file} COMMAND_ERROR_IS_FATAL ANY)
endfunction()

file(GLOB pages ${usr}/share/man/man1/*.1)
foreach(page IN LISTS pages)
  compress(${page})
endforeach()

file(STRINGS ${here}/changelog first LIMIT_COUNT 1)
if(NOT first MATCHES "^${CPACK_PACKAGE_NAME} \\(${CPACK_CONSOLE_RELEASE}\\) ")
  message(FATAL_ERROR "packaging/debian/changelog does not begin with version "
                      "${CPACK_CONSOLE_RELEASE}: add an entry for it")
endif()
file(READ ${here}/changelog changelog)
if(NOT CPACK_PACKAGE_VERSION STREQUAL CPACK_CONSOLE_RELEASE)
  # A snapshot between releases: an entry of its own on top, dated as the package is.
  string(TIMESTAMP date "%a, %d %b %Y %H:%M:%S +0000" UTC)
  string(PREPEND changelog
         "${CPACK_PACKAGE_NAME} (${CPACK_PACKAGE_VERSION}) unstable; urgency=medium\n\n"
         "  * Snapshot after ${CPACK_CONSOLE_RELEASE}: see NEWS.\n\n"
         " -- ${CPACK_PACKAGE_CONTACT}  ${date}\n\n")
endif()
file(WRITE ${doc}/changelog "${changelog}")
compress(${doc}/changelog)
compress(${doc}/NEWS)

# The overrides of what lintian says of the programs as this build links them: a program
# linked statically but not position independent, as on s390x, is one it knows as static;
# a static-pie program is one it takes for a shared library.
file(STRINGS ${here}/lintian-overrides overrides)
set(kept "")
foreach(line IN LISTS overrides)
  if(line MATCHES "^console-programs: ([a-z-]+)")
    if((CMAKE_MATCH_1 STREQUAL "statically-linked-binary" AND
        NOT CPACK_CONSOLE_LINKED STREQUAL "static") OR
       (CMAKE_MATCH_1 STREQUAL "shared-library-lacks-prerequisites" AND
        NOT CPACK_CONSOLE_LINKED STREQUAL "static-pie"))
      set(comment "")
      continue()
    endif()
    string(APPEND kept "${comment}${line}\n")
    set(comment "")
  else()
    string(APPEND comment "${line}\n")
  endif()
endforeach()
file(WRITE ${usr}/share/lintian/overrides/${CPACK_PACKAGE_NAME} "${kept}")
