# cmake -DBUILD=<build> -DWORK=<folder> -DCPACK=<cpack> -DRECORDS=<build>/installations
#       -DSCRIPT=<uninstall.cmake> -P uninstall.cmake
# The uninstall target removes what an installation put in place and nothing else: not the
# files of another installation under another DESTDIR, whose manifest CMake overwrites; not
# what CPack staged to make a package; not a file changed since. A prefix or a DESTDIR of
# any UTF-8, with a space in it, relative or with a slash at its end, is one like any other.
set(prefix "${WORK}/a prefix ü")
set(staging "${WORK}/dest dir ü")
file(REMOVE_RECURSE ${WORK} ${RECORDS})
file(MAKE_DIRECTORY ${WORK})

# A command with DESTDIR as the variable `destdir` says, as a shell in WORK runs it: in
# `folder`, which the build tool's folder is for the uninstall target, PWD still WORK.
function(run_in folder)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env "DESTDIR=${destdir}" "PWD=${WORK}" ${ARGN}
                  WORKING_DIRECTORY ${folder} OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
endfunction()
function(run)
  run_in(${WORK} ${ARGN})
endfunction()
function(install_into) # with DESTDIR as `destdir` says
  run(${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix})
endfunction()
function(uninstall) # with DESTDIR as `destdir` says
  run_in(${BUILD} ${CMAKE_COMMAND} -DRECORDS=${RECORDS} -P ${SCRIPT})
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

# A DESTDIR given relative to the shell's folder, and with a slash at its end at one time
# and not at the other, names the same one.
set(destdir "relative ü/")
install_into()
expect_files("${WORK}/relative ü" ${count})
set(destdir "relative ü")
uninstall()
expect_files("${WORK}/relative ü" 0)

# CPack makes packages, installing to folders of its own and writing CMake's manifest anew:
# what it stages stays, and uninstalling still removes the first installation, all of it.
set(destdir "")
# (Made as CPack alone makes them: how they are made the same every time is no matter here.)
run(${CPACK} -G "TGZ;DEB" --config ${BUILD}/CPackConfig.cmake -B ${WORK}/packages
    -D CPACK_POST_BUILD_SCRIPTS= -D CPACK_STRIP_FILES=OFF)
file(GLOB_RECURSE staged LIST_DIRECTORIES false "${WORK}/packages/_CPack_Packages/*")
list(LENGTH staged staged_count)
uninstall()
expect_files(${prefix} 0)
expect_files(${WORK}/packages/_CPack_Packages ${staged_count})

# A file changed since it was installed stays; the rest go.
install_into()
list(GET installed 0 changed)
file(WRITE ${changed} "not what was installed")
uninstall()
expect_files(${prefix} 1)
message("Uninstalled as expected")
