# Read by CPack before it makes each package (CPACK_PROJECT_CONFIG_FILE), so that two builds
# of the same sources give the same bytes whatever the time, time zone or umask of each.
#
# Every date in a package is SOURCE_DATE_EPOCH. Unless the builder sets it, it is the time
# of the last commit, or without git the date of the changelog's first entry.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  # Whoever builds, even from sources another user owns, reads the same commit's time.
  execute_process(COMMAND git -c safe.directory=${CPACK_CONSOLE_SOURCE_DIR}
                          -C "${CPACK_CONSOLE_SOURCE_DIR}" log -1 --format=%ct
                  OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE status ERROR_QUIET)
  if(NOT status EQUAL 0 OR NOT epoch MATCHES "^[0-9]+$")
    # The changelog's trailer: " -- name <mail>  Fri, 11 Dec 2026 12:00:00 +0000".
    file(STRINGS "${CPACK_CONSOLE_SOURCE_DIR}/packaging/debian/changelog" trailer
         REGEX "^ -- " LIMIT_COUNT 1)
    set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
    if(NOT trailer MATCHES
       ", ([0-9]+) ([A-Z][a-z][a-z]) ([0-9]+) ([0-9]+):([0-9]+):([0-9]+) ([-+])([0-9][0-9])([0-9][0-9])$")
      message(FATAL_ERROR "packaging/debian/changelog: no date in its first entry's trailer")
    endif()
    set(day ${CMAKE_MATCH_1})
    list(FIND months ${CMAKE_MATCH_2} month)
    math(EXPR month "${month} + 1")
    set(year ${CMAKE_MATCH_3})
    math(EXPR seconds "${CMAKE_MATCH_4} * 3600 + ${CMAKE_MATCH_5} * 60 + ${CMAKE_MATCH_6}")
    math(EXPR offset "${CMAKE_MATCH_7}(${CMAKE_MATCH_8} * 3600 + ${CMAKE_MATCH_9} * 60)")
    # Days since 1970-01-01 of the date, by the civil calendar.
    if(month LESS_EQUAL 2)
      math(EXPR year "${year} - 1")
      math(EXPR month "${month} + 9")
    else()
      math(EXPR month "${month} - 3")
    endif()
    math(EXPR days "365 * ${year} + ${year} / 4 - ${year} / 100 + ${year} / 400
                    + (153 * ${month} + 2) / 5 + ${day} - 1 - 719468")
    math(EXPR epoch "${days} * 86400 + ${seconds} - ${offset}")
  endif()
  set(ENV{SOURCE_DATE_EPOCH} ${epoch})
endif()

# A .zip holds local times: UTC makes them the same everywhere.
set(ENV{TZ} UTC)
