# Run by CPack on the files staged for each package (CPACK_PRE_BUILD_SCRIPTS), last: every
# permission set outright, whatever the umask of the build: directories and programs 0755,
# every other file 0644.
set(staged ${CPACK_TEMPORARY_DIRECTORY})
file(CHMOD_RECURSE ${staged}
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
     DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                           WORLD_READ WORLD_EXECUTE)
file(GLOB programs ${staged}/bin/* ${staged}/*/bin/* ${staged}/*.exe)
if(programs)
  file(CHMOD ${programs}
       PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
                   WORLD_EXECUTE)
endif()
