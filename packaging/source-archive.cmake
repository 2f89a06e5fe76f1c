# console_source_archive(<sources> <prefix> <archive>)
#   The source of a build: the tracked files of the commit the sources are at, in folder
#   <prefix>, as git archive gives them (every entry owned by root and dated as the commit
#   is, in the order of git's tree), compressed by gzip without a name or time of its own.
#   Sources outside git have none to give: the archive is then left as it is.
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/GitCheckout.cmake)

function(console_source_archive source prefix archive)
  console_git_checkout(git ${source})
  if(NOT git)
    message(STATUS "No source archive: ${source} is no git checkout")
    return()
  endif()
  execute_process(COMMAND ${git} archive --format=tar --prefix=${prefix}/ -o ${archive}.tar HEAD
                  COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND gzip -9nf ${archive}.tar COMMAND_ERROR_IS_FATAL ANY)
  file(RENAME ${archive}.tar.gz ${archive})
  file(CHMOD ${archive} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endfunction()
