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

# The sources of each version, as a git checkout and as its archive: as the project's own,
# with the file git archive writes the commit in.
set(sources ${WORK}/sources)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${sources}/cmake)
file(COPY_FILE ${SOURCE}/cmake/archived-commit.txt ${sources}/cmake/archived-commit.txt)
file(COPY_FILE ${SOURCE}/.gitattributes ${sources}/.gitattributes)
file(WRITE ${sources}/NEWS "Console programs\n\n9.8.8 (unreleased)\n\n9.8.7 (2026-01-02)\n")
console_version(version 9.8.7 ${sources})
expect("outside git" "${version} ${version_DATE}" "^9\\.8\\.7 2026-01-02$")

# The version of the archive of the commit checked out, unpacked.
function(archived variable)
  file(REMOVE_RECURSE ${WORK}/archive)
  file(MAKE_DIRECTORY ${WORK}/archive)
  execute_process(COMMAND ${git} archive -o ${WORK}/archive.tar HEAD COMMAND_ERROR_IS_FATAL ANY)
  file(ARCHIVE_EXTRACT INPUT ${WORK}/archive.tar DESTINATION ${WORK}/archive)
  console_version(found 9.8.7 ${WORK}/archive)
  set(${variable} "${found} ${found_DATE}" PARENT_SCOPE)
endfunction()

set(git git -c user.name=test -c user.email=test@example.invalid -C ${sources})
execute_process(COMMAND ${git} init -q COMMAND_ERROR_IS_FATAL ANY)
file(WRITE ${sources}/file "one")
execute_process(COMMAND ${git} add . COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${CMAKE_COMMAND} -E env GIT_COMMITTER_DATE=2026-03-04T23:30:00-02:00
                        ${git} commit -q -m one COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${git} rev-parse --short HEAD OUTPUT_VARIABLE hash
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
console_version(version 9.8.7 ${sources})
set(snapshot "^9\\.8\\.7\\+git20260305\\.${hash} 2026-03-05$")
expect("a snapshot" "${version} ${version_DATE}" "${snapshot}")
expect("a snapshot's snapshot flag" "${version_SNAPSHOT}" "^TRUE$")
archived(version)
expect("a snapshot's source archive" "${version}" "${snapshot}")

execute_process(COMMAND ${git} tag -a v9.8.7 -m release COMMAND_ERROR_IS_FATAL ANY)
console_version(version 9.8.7 ${sources})
expect("the release" "${version} ${version_DATE}" "^9\\.8\\.7 2026-03-05$")
expect("the release's snapshot flag" "${version_SNAPSHOT}" "^FALSE$")
archived(version)
expect("the release's source archive" "${version}" "^9\\.8\\.7 2026-03-05$")

execute_process(COMMAND ${git} commit -q --allow-empty -m two COMMAND_ERROR_IS_FATAL ANY)
console_version(version 9.8.7 ${sources})
expect("after the release" ${version} "^9\\.8\\.7\\+git[0-9]+\\.[0-9a-f]+$")
archived(archive_version)
if(NOT archive_version STREQUAL "${version} ${version_DATE}")
  message(FATAL_ERROR "the source archive after the release: ${archive_version}, not ${version}")
endif()

# The newest entry with a date: one marked unreleased tells of what is to come.
file(STRINGS ${SOURCE}/NEWS news REGEX "^[0-9]+\\.[0-9]+\\.[0-9]+ \\([0-9]" LIMIT_COUNT 1)
expect("NEWS's newest release" "${news}" "^${VERSION} ")
file(STRINGS ${SOURCE}/packaging/debian/changelog entry LIMIT_COUNT 1)
expect("the Debian changelog's newest entry" "${entry}" "^console-programs \\(${VERSION}\\) ")
message("Versions as expected")
