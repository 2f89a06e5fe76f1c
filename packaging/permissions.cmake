# Run by CPack on the files staged for each package (CPACK_PRE_BUILD_SCRIPTS), last: every
# permission set outright, whatever the umask of the build: directories and programs 0755,
# every other file 0644.
set(staged ${CPACK_TEMPORARY_DIRECTORY})
file(CHMOD_RECURSE ${staged}
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
     DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                           WORLD_READ WORLD_EXECUTE)
file(GLOB programs ${staged}/bin/* ${staged}/*/bin/* ${staged}/*.exe)
# Stripped, as CPack strips them, and of the compilers' notes too, which say only which
# compilers built the libraries: what Debian's own packages leave out.
foreach(program IN LISTS programs)
  if(CPACK_CONSOLE_OBJCOPY AND NOT program MATCHES "\\.exe$")
    execute_process(COMMAND ${CPACK_CONSOLE_OBJCOPY} --remove-section=.comment ${program}
                    COMMAND_ERROR_IS_FATAL ANY)
  endif()
endforeach()
if(programs)
  file(CHMOD ${programs}
       PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
                   WORLD_EXECUTE)
endif()
