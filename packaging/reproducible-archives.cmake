# Run by CPack on each package it made (CPACK_POST_BUILD_SCRIPTS): each is made again from
# the same staged files, so that nothing of the build's machine is in it. CPack lists an
# archive's entries in the file system's own order, records the builder as their owner,
# sums a .deb's installed size from the disk blocks of its directories, and fills the
# headers of the .deb's ar archive under the builder's umask and owner. Here every entry
# is in the order of its name, owned by root, dated SOURCE_DATE_EPOCH (set by
# reproducible.cmake), and every header the same.
set(epoch $ENV{SOURCE_DATE_EPOCH})
set(work ${CPACK_TOPLEVEL_DIRECTORY}/reproducible)

# A tar archive of `paths` in `directory`, the way a package wants it.
function(deterministic_tar output directory)
  execute_process(COMMAND tar --sort=name --owner=0 --group=0 --numeric-owner
                          --mtime=@${epoch} --format=gnu -cf ${output}.tar ${ARGN}
                  WORKING_DIRECTORY ${directory} COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND gzip -9n ${output}.tar COMMAND_ERROR_IS_FATAL ANY)
  file(RENAME ${output}.tar.gz ${output})
endfunction()

foreach(package IN LISTS CPACK_PACKAGE_FILES)
  get_filename_component(name ${package} NAME)
  file(REMOVE_RECURSE ${work})
  file(MAKE_DIRECTORY ${work})
  # The staged files: a folder of the package's name for the archives, the root for a .deb.
  get_filename_component(top ${CPACK_TEMPORARY_DIRECTORY} NAME)
  get_filename_component(staged_parent ${CPACK_TEMPORARY_DIRECTORY} DIRECTORY)

  if(name MATCHES "\\.tar\\.gz$")
    file(REMOVE ${package})
    deterministic_tar(${package} ${staged_parent} ${top})

  elseif(name MATCHES "\\.zip$")
    # Its files only, sorted; a zip's folders come with them. Their owner is whoever runs
    # this: a build that is not root runs it as root of a namespace of its own.
    file(GLOB_RECURSE files RELATIVE ${staged_parent} ${CPACK_TEMPORARY_DIRECTORY}/*)
    list(SORT files)
    list(JOIN files "\n" listed)
    file(WRITE ${work}/files "${listed}\n")
    file(REMOVE ${package})
    set(as_root)
    execute_process(COMMAND id -u OUTPUT_VARIABLE user OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT user STREQUAL "0")
      execute_process(COMMAND unshare --map-root-user true RESULT_VARIABLE status
                      OUTPUT_QUIET ERROR_QUIET)
      if(status EQUAL 0)
        set(as_root unshare --map-root-user)
      else()
        message(WARNING "${name}: this system lets no user be root of a namespace of its own, "
                        "so the .zip records you as the owner of its files; built as root, "
                        "or where user namespaces are allowed, it is the same for everyone")
      endif()
    endif()
    # The date comes from SOURCE_DATE_EPOCH, and with it no other time of the disk.
    execute_process(COMMAND ${as_root} ${CMAKE_COMMAND} -E tar cf ${package} --format=zip
                            --files-from=${work}/files
                    WORKING_DIRECTORY ${staged_parent} COMMAND_ERROR_IS_FATAL ANY)

  elseif(name MATCHES "\\.deb$")
    execute_process(COMMAND ar x ${package} WORKING_DIRECTORY ${work} COMMAND_ERROR_IS_FATAL ANY)
    # The installed size in KiB as dpkg counts it, from the package's own files: each file
    # rounded up, each folder one.
    file(GLOB data RELATIVE ${work} ${work}/data.tar.*)
    execute_process(COMMAND tar -tvf ${data} WORKING_DIRECTORY ${work}
                    OUTPUT_VARIABLE listing COMMAND_ERROR_IS_FATAL ANY)
    string(REGEX MATCHALL "[^\n]+" entries "${listing}")
    set(kib 0)
    foreach(entry IN LISTS entries)
      if(entry MATCHES "^d")
        math(EXPR kib "${kib} + 1")
      elseif(entry MATCHES "^[^ ]+ +[^ ]+ +([0-9]+) ")
        math(EXPR kib "${kib} + (${CMAKE_MATCH_1} + 1023) / 1024")
      endif()
    endforeach()
    file(MAKE_DIRECTORY ${work}/control)
    execute_process(COMMAND tar -xzf ../control.tar.gz WORKING_DIRECTORY ${work}/control
                    COMMAND_ERROR_IS_FATAL ANY)
    file(READ ${work}/control/control control)
    string(REGEX REPLACE "\nInstalled-Size: [0-9]+\n" "\nInstalled-Size: ${kib}\n" control
                         "${control}")
    file(WRITE ${work}/control/control "${control}")
    file(GLOB members RELATIVE ${work}/control ${work}/control/*)
    list(TRANSFORM members PREPEND ./)
    deterministic_tar(${work}/control.tar.gz ${work}/control ${members})
    file(REMOVE ${package})
    # Deterministic: every member's header mode 0644, owner 0, date 0; in dpkg's order.
    execute_process(COMMAND ar rcD ${package} debian-binary control.tar.gz ${data}
                    WORKING_DIRECTORY ${work} COMMAND_ERROR_IS_FATAL ANY)
  endif()
  file(CHMOD ${package} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endforeach()
file(REMOVE_RECURSE ${work})
