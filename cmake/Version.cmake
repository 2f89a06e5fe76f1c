# The version a build carries: the project's version for a release, the commit tagged
# v<version>; between releases, <version>+git<date>.<hash>, the date (UTC) and short hash of
# the commit, so that two different builds never share one version. Built from the same
# commit, it is the same everywhere: in a git checkout, and in the source archive of a commit,
# which carries the commit in cmake/archived-commit.txt (git archive writes it there, as
# .gitattributes asks). Only a tree neither of them gave has the project's version.
#
#   console_version(<variable> <version> <source directory>)
#
# sets <variable> to the version, <variable>_DATE to the commit's date (YYYY-MM-DD, UTC; for
# a tree with no commit, the release's date in NEWS), <variable>_EPOCH to the commit's time
# in seconds (empty without a commit) and <variable>_SNAPSHOT to whether it is a snapshot.
# In a git checkout, configuring runs again when the commit changes.
#
# Run as a script, for its test:
#   cmake -DVERSION=<version> -DSOURCE=<directory> -P Version.cmake
# prints the version of that directory and its date.

include(${CMAKE_CURRENT_LIST_DIR}/GitCheckout.cmake)

# The date (UTC) of a time in seconds, in `format`.
function(console_date_of variable seconds format)
  set(saved "$ENV{SOURCE_DATE_EPOCH}")
  set(ENV{SOURCE_DATE_EPOCH} ${seconds})
  string(TIMESTAMP date "${format}" UTC)
  set(ENV{SOURCE_DATE_EPOCH} "${saved}")
  set(${variable} ${date} PARENT_SCOPE)
endfunction()

# The commit the sources are of, as "<time> <short hash> <description>", where the
# description is the tag it carries, or how far it is from one: from git in a checkout, from
# the file git archive wrote in an archive. Empty when neither knows.
function(console_commit variable source)
  console_git_checkout(git ${source})
  if(git)
    # A new commit, or another one checked out, changes it.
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
    execute_process(COMMAND ${git} log -1 "--format=%ct %h %(describe:tags,match=v*)"
                    OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE
                    COMMAND_ERROR_IS_FATAL ANY)
  elseif(EXISTS ${source}/cmake/archived-commit.txt)
    file(STRINGS ${source}/cmake/archived-commit.txt commit LIMIT_COUNT 1)
    if(NOT commit MATCHES "^[0-9]+ [0-9a-f]+")  # not written by git archive
      set(commit "")
    endif()
  endif()
  set(${variable} "${commit}" PARENT_SCOPE)
endfunction()

function(console_version variable version source)
  console_commit(commit ${source})
  if(commit MATCHES "^([0-9]+) ([0-9a-f]+) ?(.*)$")
    set(seconds ${CMAKE_MATCH_1})
    set(hash ${CMAKE_MATCH_2})
    set(described "${CMAKE_MATCH_3}")
    console_date_of(date ${seconds} "%Y-%m-%d")
    if(described STREQUAL "v${version}")
      set(snapshot FALSE)
    else()
      console_date_of(day ${seconds} "%Y%m%d")
      set(snapshot TRUE)
      set(version ${version}+git${day}.${hash})
    endif()
  else()
    # No commit: the release as NEWS dates it.
    set(seconds "")
    set(snapshot FALSE)
    set(date "")
    if(EXISTS ${source}/NEWS)
      file(STRINGS ${source}/NEWS released REGEX "^${version} \\([0-9-]+\\)" LIMIT_COUNT 1)
      string(REGEX MATCH "[0-9]+-[0-9]+-[0-9]+" date "${released}")
    endif()
  endif()
  set(${variable} ${version} PARENT_SCOPE)
  set(${variable}_DATE "${date}" PARENT_SCOPE)
  set(${variable}_EPOCH "${seconds}" PARENT_SCOPE)
  set(${variable}_SNAPSHOT ${snapshot} PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  console_version(version ${VERSION} ${SOURCE})
  message("${version} ${version_DATE}")
endif()
