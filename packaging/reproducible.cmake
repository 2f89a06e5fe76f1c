# Read by CPack before it makes each package (CPACK_PROJECT_CONFIG_FILE), so that two builds
# of the same sources give the same bytes whatever the time, time zone or umask of each.
#
# Every date in a package is SOURCE_DATE_EPOCH. Unless the builder sets it, it is the time
# of the commit the sources are of (in a git checkout or a source archive), or without one
# the date of the changelog's newest entry, as dpkg-parsechangelog reads it.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  set(epoch "${CPACK_CONSOLE_COMMIT_EPOCH}")
  if(NOT epoch)
    execute_process(COMMAND dpkg-parsechangelog
                            -l "${CPACK_CONSOLE_SOURCE_DIR}/packaging/debian/changelog"
                            -STimestamp
                    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE
                    COMMAND_ERROR_IS_FATAL ANY)
  endif()
  set(ENV{SOURCE_DATE_EPOCH} ${epoch})
endif()

# A .zip holds local times: UTC makes them the same everywhere.
set(ENV{TZ} UTC)

# CPack's note that a .deb depends on nothing is true of programs linked statically, and
# reads as a warning: it is left out, every other message shown as it is.
if(NOT COMMAND console_quiet_about_dependencies)
  function(console_quiet_about_dependencies)
  endfunction()
  function(message)
    if(NOT ARGV1 MATCHES "the package will have no dependencies")
      _message(${ARGV})
    endif()
  endfunction()
endif()
