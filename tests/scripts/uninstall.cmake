# cmake -DBUILD=<build> -DWORK=<folder> -DCPACK=<cpack> -DRECORDS=<build>/installations
#       -DSCRIPT=<uninstall.cmake> -P uninstall.cmake
# The uninstall target removes what an installation put in place and nothing else: not the
# files of another installation under another DESTDIR, whose manifest CMake overwrites; not
# what CPack installed to make a package meanwhile; not a file changed since. A prefix with
# a space in it is a prefix like any other.
set(prefix "${WORK}/a prefix")
set(staging "${WORK}/staging")
file(REMOVE_RECURSE ${WORK} ${RECORDS})

function(run) # command... with DESTDIR as the variable `destdir` says
  execute_process(COMMAND ${CMAKE_COMMAND} -E env "DESTDIR=${destdir}" ${ARGN}
                  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
endfunction()
function(install_into) # with DESTDIR as `destdir` says
  run(${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix})
endfunction()
function(uninstall) # with DESTDIR as `destdir` says
  run(${CMAKE_COMMAND} -DRECORDS=${RECORDS} -P ${SCRIPT})
endfunction()
function(expect_files folder count)
  file(GLOB_RECURSE files LIST_DIRECTORIES false "${folder}/*")
  list(LENGTH files found)
  if(NOT found EQUAL count)
    message(FATAL_ERROR "${folder}: ${found} files, not ${count}: ${files}")
  endif()
endfunction()

# Nothing installed yet: the uninstall succeeds and removes nothing, not even a file at a
# path an installation would use.
set(destdir "")
file(WRITE "${prefix}/bin/meanboard" "another package's")
uninstall()
expect_files(${prefix} 1)
file(REMOVE_RECURSE ${prefix})

# One installation, then another of the same prefix under a DESTDIR: uninstalling under
# that DESTDIR removes the second alone.
install_into()
file(GLOB_RECURSE installed LIST_DIRECTORIES false "${prefix}/*")
list(LENGTH installed count)
set(destdir ${staging})
install_into()
expect_files(${staging} ${count})
uninstall()
expect_files(${staging} 0)
expect_files(${prefix} ${count})

# CPack makes a package, installing to its own folder and writing CMake's manifest anew:
# uninstalling still removes the first installation, all of it.
set(destdir "")
run(${CPACK} -G TGZ --config ${BUILD}/CPackConfig.cmake -B ${WORK}/packages)
uninstall()
expect_files(${prefix} 0)

# A file changed since it was installed stays; the rest go.
install_into()
list(GET installed 0 changed)
file(WRITE ${changed} "not what was installed")
uninstall()
expect_files(${prefix} 1)
message("Uninstalled as expected")
