# Run by CPack on each package it made (CPACK_POST_BUILD_SCRIPTS): each is made again from
# the same staged files by the standard tools, so that nothing of the build's machine is in
# it: every entry in the order of its name, owned by root, dated SOURCE_DATE_EPOCH (set by
# reproducible.cmake). Then, beside the packages, the source archive of the commit they were
# built from, and SHA256SUMS of every package there.
set(epoch $ENV{SOURCE_DATE_EPOCH})
set(work ${CPACK_TOPLEVEL_DIRECTORY}/reproducible)
set(packages ${CPACK_PACKAGE_DIRECTORY})
include(${CPACK_CONSOLE_SOURCE_DIR}/packaging/source-archive.cmake)

function(run) # command...
  execute_process(COMMAND ${ARGN} COMMAND_ERROR_IS_FATAL ANY)
endfunction()

foreach(package IN LISTS CPACK_PACKAGE_FILES)
  get_filename_component(name ${package} NAME)
  file(REMOVE_RECURSE ${work})
  file(MAKE_DIRECTORY ${work})
  # The staged files: a folder of the package's name for the archives, the root for a .deb.
  get_filename_component(top ${CPACK_TEMPORARY_DIRECTORY} NAME)
  get_filename_component(staged_parent ${CPACK_TEMPORARY_DIRECTORY} DIRECTORY)

  if(name MATCHES "-source\\.tar\\.gz$")
    # package_source: the tracked files of the commit, as git archive gives them, not the
    # folder CPack packed.
    file(REMOVE ${package})
    console_source_archive(${CPACK_CONSOLE_SOURCE_DIR} ${CPACK_CONSOLE_SOURCE_PREFIX} ${package})

  elseif(name MATCHES "\\.tar\\.gz$")
    # tar's own options give the order, owner and date; gzip -n leaves out its own.
    file(REMOVE ${package})
    run(tar --sort=name --owner=0 --group=0 --numeric-owner --mtime=@${epoch} --format=gnu
            -cf ${work}/package.tar -C ${staged_parent} ${top})
    run(gzip -9n ${work}/package.tar)
    file(RENAME ${work}/package.tar.gz ${package})

  elseif(name MATCHES "\\.zip$")
    # Every file dated SOURCE_DATE_EPOCH, then zip -X, which records no owner and no other
    # time, over the files in the order of their names (-D: no entries for the folders).
    file(GLOB_RECURSE files RELATIVE ${staged_parent} ${CPACK_TEMPORARY_DIRECTORY}/*)
    list(SORT files)
    list(TRANSFORM files PREPEND ${staged_parent}/ OUTPUT_VARIABLE paths)
    run(touch -h -d @${epoch} ${paths})
    list(JOIN files "\n" listed)
    file(WRITE ${work}/files "${listed}\n")
    file(REMOVE ${package})
    run(zip -q -X -D -@ ${package} INPUT_FILE ${work}/files WORKING_DIRECTORY ${staged_parent})

  elseif(name MATCHES "\\.deb$")
    # dpkg-deb takes the package apart and builds it again, dating and ordering its entries
    # itself and owning them by root. Its control file gains what CPack cannot give it: the
    # installed size of its files (dpkg-gencontrol would count it, from a source tree this
    # is not), and Built-Using, the sources of what the static programs embed.
    run(dpkg-deb -R ${package} ${work}/root)
    file(GLOB_RECURSE files LIST_DIRECTORIES true ${work}/root/*)
    set(kib 0)
    foreach(file IN LISTS files)
      if(file MATCHES "/DEBIAN(/|$)")
        continue()
      elseif(IS_DIRECTORY ${file})
        math(EXPR kib "${kib} + 1")
      else()
        file(SIZE ${file} size)
        math(EXPR kib "${kib} + (${size} + 1023) / 1024")
      endif()
    endforeach()
    file(READ ${work}/root/DEBIAN/control control)
    string(REGEX REPLACE "\nInstalled-Size: [0-9]+\n" "\nInstalled-Size: ${kib}\n" control
                         "${control}")
    if(CPACK_CONSOLE_BUILT_USING)
      string(REGEX REPLACE "\nSection:" "\nBuilt-Using: ${CPACK_CONSOLE_BUILT_USING}\nSection:"
                           control "${control}")
    endif()
    file(WRITE ${work}/root/DEBIAN/control "${control}")
    file(REMOVE ${package})
    run(dpkg-deb --root-owner-group -Zgzip -b ${work}/root ${package} OUTPUT_QUIET)
  endif()
  file(CHMOD ${package} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endforeach()
file(REMOVE_RECURSE ${work})

# The source of what was packaged, beside it (a build of a tree outside git has none to
# give), then the sums of every package in the folder, from every build that put one there.
if(CPACK_PACKAGE_FILE_NAME MATCHES "-source$")
  return()  # package_source: the archive alone
endif()
console_source_archive(${CPACK_CONSOLE_SOURCE_DIR} ${CPACK_CONSOLE_SOURCE_PREFIX}
                       ${packages}/${CPACK_CONSOLE_SOURCE_PREFIX}-source.tar.gz)
# CPack copies this run's packages to the folder only once this script is done: theirs are
# summed where they are made.
file(GLOB there RELATIVE ${packages} ${packages}/*.deb ${packages}/*.tar.gz ${packages}/*.zip)
set(made)
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  get_filename_component(name ${package} NAME)
  list(APPEND made ${name})
  set(path_of_${name} ${package})
endforeach()
set(names ${there} ${made})
list(REMOVE_DUPLICATES names)
list(SORT names)
set(listed "")
foreach(name IN LISTS names)
  if(DEFINED path_of_${name})
    file(SHA256 ${path_of_${name}} sum)
  else()
    file(SHA256 ${packages}/${name} sum)
  endif()
  string(APPEND listed "${sum}  ${name}\n")
endforeach()
file(WRITE ${packages}/SHA256SUMS "${listed}")
file(CHMOD ${packages}/SHA256SUMS PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
