# The version a build carries: the project's version for a release, the commit tagged
# v<version>; between releases, <version>+git<date>.<hash>, the date (UTC) and short hash of
# the commit, so that two different builds never share one version; outside git, the
# project's version. Built from the same commit, it is the same everywhere.
#
#   console_version(<variable> <version> <source directory>)
#
# In a git checkout, configuring runs again when the commit changes.
#
# Run as a script, for its test:
#   cmake -DVERSION=<version> -DSOURCE=<directory> -P Version.cmake
# prints the version of that directory.

include(${CMAKE_CURRENT_LIST_DIR}/GitCheckout.cmake)

function(console_version variable version source)
  console_git_checkout(git ${source})
  if(NOT git)
    set(${variable} ${version} PARENT_SCOPE)  # not a git checkout of these sources
    return()
  endif()
  # A new commit, or another one checked out, changes these.
  execute_process(COMMAND ${git} rev-parse --absolute-git-dir OUTPUT_VARIABLE git_dir
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(NOT CMAKE_SCRIPT_MODE_FILE)
    foreach(changed HEAD logs/HEAD)
      if(EXISTS ${git_dir}/${changed})
        set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
                     ${git_dir}/${changed})
      endif()
    endforeach()
  endif()
  execute_process(COMMAND ${git} describe --tags --exact-match --match v${version} HEAD
                  RESULT_VARIABLE tagged OUTPUT_QUIET ERROR_QUIET)
  if(tagged EQUAL 0)
    set(${variable} ${version} PARENT_SCOPE)
    return()
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC
                          ${git} log -1 --format=%cd.%h --date=format-local:%Y%m%d
                  OUTPUT_VARIABLE snapshot OUTPUT_STRIP_TRAILING_WHITESPACE
                  COMMAND_ERROR_IS_FATAL ANY)
  set(${variable} ${version}+git${snapshot} PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  console_version(version ${VERSION} ${SOURCE})
  message(${version})
endif()
