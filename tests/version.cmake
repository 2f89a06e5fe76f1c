# cmake -DSOURCE=<project> -DWORK=<folder> -DVERSION=<version> -P version.cmake
# The version a build carries: the release's on the commit tagged for it, a snapshot's of its
# own on any other, the release's outside git. And the newest entries of NEWS and of the
# Debian changelog name the release's version.
include(${SOURCE}/cmake/Version.cmake)

function(expect what got wanted)
  if(NOT got MATCHES "${wanted}")
    message(FATAL_ERROR "${what}: ${got}, not ${wanted}")
  endif()
endfunction()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
console_version(version 9.8.7 ${WORK})
expect("outside git" ${version} "^9\\.8\\.7$")

set(git git -c user.name=test -c user.email=test@example.invalid -C ${WORK})
execute_process(COMMAND ${git} init -q COMMAND_ERROR_IS_FATAL ANY)
file(WRITE ${WORK}/file "one")
execute_process(COMMAND ${git} add file COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${CMAKE_COMMAND} -E env GIT_COMMITTER_DATE=2026-03-04T23:30:00-02:00
                        ${git} commit -q -m one COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${git} rev-parse --short HEAD OUTPUT_VARIABLE hash
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
console_version(version 9.8.7 ${WORK})
expect("a snapshot" ${version} "^9\\.8\\.7\\+git20260305\\.${hash}$")

execute_process(COMMAND ${git} tag -a v9.8.7 -m release COMMAND_ERROR_IS_FATAL ANY)
console_version(version 9.8.7 ${WORK})
expect("the release" ${version} "^9\\.8\\.7$")

execute_process(COMMAND ${git} commit -q --allow-empty -m two COMMAND_ERROR_IS_FATAL ANY)
console_version(version 9.8.7 ${WORK})
expect("after the release" ${version} "^9\\.8\\.7\\+git[0-9]+\\.[0-9a-f]+$")

# The newest entry with a date: one marked unreleased tells of what is to come.
file(STRINGS ${SOURCE}/NEWS news REGEX "^[0-9]+\\.[0-9]+\\.[0-9]+ \\([0-9]" LIMIT_COUNT 1)
expect("NEWS's newest release" "${news}" "^${VERSION} ")
file(STRINGS ${SOURCE}/packaging/debian/changelog entry LIMIT_COUNT 1)
expect("the Debian changelog's newest entry" "${entry}" "^console-programs \\(${VERSION}\\) ")
message("Versions as expected")
