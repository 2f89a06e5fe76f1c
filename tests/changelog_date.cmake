# The packages' date outside git: what reproducible.cmake makes of a changelog's trailer must
# be what `date` makes of it, for dates before and after March, in a leap year, and with
# offsets east and west of UTC.
#   cmake -DSOURCE=<sources> -DWORK=<scratch folder> -P changelog_date.cmake
set(CPACK_CONSOLE_SOURCE_DIR ${WORK})
# No repository there, nor above it.
set(ENV{GIT_DIR} ${WORK}/no-repository)
foreach(date IN ITEMS "Fri, 11 Dec 2026 12:00:00 +0000" "Thu, 29 Feb 2024 23:59:59 -0130"
                      "Sat, 01 Jan 2000 00:00:00 +1400" "Mon, 01 Mar 2100 07:08:09 +0530")
  file(WRITE ${WORK}/packaging/debian/changelog
       "console-programs (1.0.0) unstable; urgency=medium\n\n  * A change.\n\n"
       " -- Someone <someone@example.org>  ${date}\n")
  unset(ENV{SOURCE_DATE_EPOCH})
  include(${SOURCE}/packaging/reproducible.cmake)
  execute_process(COMMAND date -u -d "${date}" +%s OUTPUT_VARIABLE expected
                  OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  if(NOT "$ENV{SOURCE_DATE_EPOCH}" STREQUAL expected)
    message(FATAL_ERROR "${date}: $ENV{SOURCE_DATE_EPOCH}, not ${expected}")
  endif()
endforeach()
