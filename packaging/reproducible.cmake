# Read by CPack before it makes each package (CPACK_PROJECT_CONFIG_FILE), so that two builds
# of the same sources give the same bytes whatever the time, time zone or umask of each.
#
# Every date in a package is SOURCE_DATE_EPOCH. Unless the builder sets it, it is the time
# of the last commit, or without git the date of the changelog's newest entry, as
# dpkg-parsechangelog reads it.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  # Whoever builds, even from sources another user owns, reads the same commit's time.
  execute_process(COMMAND git -c safe.directory=* -C "${CPACK_CONSOLE_SOURCE_DIR}"
                          log -1 --format=%ct
                  OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE status ERROR_QUIET)
  if(NOT status EQUAL 0 OR NOT epoch MATCHES "^[0-9]+$")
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
