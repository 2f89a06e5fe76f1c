# What an installation put in place, recorded for the uninstall target, which removes it and
# nothing else. CMake's own install_manifest.txt cannot serve: it names the files without
# DESTDIR, and every installation, CPack's own included, writes it anew.
#
# At the end of each installation, its record goes to <build>/installations/: its DESTDIR,
# made absolute, then each file it installed, by its whole path and the SHA-256 of what it
# wrote there. One record per DESTDIR and prefix, so that installations elsewhere keep
# theirs. What CPack installs to make a package is no installation, and has none.
#
#   cmake --build <build> --target uninstall
# then removes, of every installation this build made under the same DESTDIR as now (none,
# or the one set, relative to the folder it is run in), each file still as it was installed;
# a file changed since, by another package say, stays, and is named.

# Last among the install rules, once every file is in place.
install(CODE "set(records \"${CONSOLE_INSTALLATIONS}\")")
file(READ ${CMAKE_CURRENT_LIST_DIR}/Destdir.cmake destdir_code)
install(CODE "${destdir_code}")
install(CODE [[
  console_destdir(destdir "$ENV{DESTDIR}" "${CMAKE_CURRENT_SOURCE_DIR}")
  if(NOT "${destdir}${CMAKE_INSTALL_PREFIX}" MATCHES "/_CPack_Packages/")
    string(MD5 key "${destdir}|${CMAKE_INSTALL_PREFIX}")
    set(record "destdir ${destdir}\n")
    foreach(file IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
      file(SHA256 "${destdir}${file}" sum)
      string(APPEND record "${sum} ${destdir}${file}\n")
    endforeach()
    file(WRITE "${records}/${key}.txt" "${record}")
  endif()
]])

add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DRECORDS=${CONSOLE_INSTALLATIONS}
          -P ${PROJECT_SOURCE_DIR}/cmake/uninstall.cmake
  VERBATIM)
