# Run by CPack on the files staged for each package (CPACK_PRE_BUILD_SCRIPTS). For the .deb,
# what Debian asks of a package beyond the installation: compressed manual pages, a
# compressed changelog, a copyright file that names the runtimes the static programs hold,
# and the lintian override for the static programs.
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

# The licence in Debian's machine-readable form: the holder from its copyright line, its
# text after that line indented by one blank, empty lines as " .".
file(READ ${CPACK_RESOURCE_FILE_LICENSE} license)
if(NOT license MATCHES "\nCopyright \\(c\\) ([^\n]*)\n\n(.*[^\n])\n*$")
  message(FATAL_ERROR "LICENSE has no copyright line followed by its text")
endif()
set(holder ${CMAKE_MATCH_1})
string(REPLACE "\n\n" "\n.\n" text "${CMAKE_MATCH_2}")
string(REPLACE "\n" "\n " text "${text}")
# Then what the static programs carry of the C and C++ runtimes, and where their sources are.
set(CPACK_CONSOLE_COPYRIGHT ${holder})
file(READ ${here}/copyright-runtimes runtimes)
string(CONFIGURE "${runtimes}" runtimes @ONLY)
string(CONCAT copyright "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
              "Upstream-Name: ${CPACK_PACKAGE_NAME}\n"
              "Source: ${CPACK_CONSOLE_SOURCE_PREFIX}-source.tar.gz, made beside this package\n"
              " from the commit it was built from: the sources of the programs, to rebuild\n"
              " them or to relink them with another GNU C Library.\n\n"
              "Files: *\nCopyright: ${holder}\nLicense: Expat\n ${text}\n" "${runtimes}")
file(WRITE ${doc}/copyright "${copyright}")

file(MAKE_DIRECTORY ${usr}/share/lintian/overrides)
file(COPY_FILE ${here}/lintian-overrides ${usr}/share/lintian/overrides/${CPACK_PACKAGE_NAME})
