# The documents an installation carries, and the packages CPack makes of it: a .deb and a
# .tar.gz on Linux, a .zip on Windows.

# The source package of the compiler whose runtime the programs hold, for the notices.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  string(REGEX MATCH "^[0-9]+" gcc_major ${CMAKE_CXX_COMPILER_VERSION})
  set(CONSOLE_GCC_SOURCE gcc-${gcc_major})
else()
  set(CONSOLE_GCC_SOURCE gcc)
endif()
# The source archive of the commit built, as the package workflow makes it.
set(CONSOLE_SOURCE_PREFIX ${CONSOLE_PACKAGE}-${CONSOLE_VERSION})

# console_copyright(<file>)
#   The licence in Debian's machine-readable form: the holder from its copyright line, its
#   text after that line indented by one blank, empty lines as " .". Then what the static
#   programs carry of the C and C++ runtimes, and where their sources are.
function(console_copyright file)
  file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
  if(NOT license MATCHES "\nCopyright \\(c\\) ([^\n]*)\n\n(.*[^\n])\n*$")
    message(FATAL_ERROR "LICENSE has no copyright line followed by its text")
  endif()
  set(holder ${CMAKE_MATCH_1})
  string(REPLACE "\n\n" "\n.\n" text "${CMAKE_MATCH_2}")
  string(REPLACE "\n" "\n " text "${text}")
  file(READ ${PROJECT_SOURCE_DIR}/packaging/debian/copyright-runtimes runtimes)
  set(CONSOLE_HOLDER ${holder})
  string(CONFIGURE "${runtimes}" runtimes @ONLY)
  string(CONCAT copyright
         "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
         "Upstream-Name: ${CONSOLE_PACKAGE}\n"
         "Source: ${CONSOLE_SOURCE_PREFIX}-source.tar.gz\n"
         " The source archive of the commit the programs were built from, which the package\n"
         " workflow puts beside the packages: their sources, to rebuild them or to relink\n"
         " them with another GNU C Library.\n\n"
         "Files: *\nCopyright: ${holder}\nLicense: Expat\n ${text}\n" "${runtimes}")
  file(WRITE ${file} "${copyright}")
endfunction()

if(WIN32)
  # Beside the programs, as a Windows user opens them: .txt, with Windows line ends. The
  # README is the one written for Windows users; the notices are for what the .exe files
  # hold of the compiler's runtime.
  configure_file(packaging/windows/README.txt ${PROJECT_BINARY_DIR}/README.txt @ONLY
                 NEWLINE_STYLE CRLF)
  configure_file(LICENSE ${PROJECT_BINARY_DIR}/LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
  configure_file(packaging/windows/THIRD-PARTY.txt ${PROJECT_BINARY_DIR}/THIRD-PARTY.txt
                 @ONLY NEWLINE_STYLE CRLF)
  configure_file(NEWS ${PROJECT_BINARY_DIR}/NEWS.txt @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${PROJECT_BINARY_DIR}/README.txt ${PROJECT_BINARY_DIR}/LICENSE.txt
                ${PROJECT_BINARY_DIR}/THIRD-PARTY.txt ${PROJECT_BINARY_DIR}/NEWS.txt
          DESTINATION .)
else()
  # A README for whoever installed the programs, and the notices of the licence and of the
  # runtimes the static programs hold, in Debian's machine-readable form.
  configure_file(packaging/linux/README ${PROJECT_BINARY_DIR}/README @ONLY)
  console_copyright(${PROJECT_BINARY_DIR}/copyright)
  install(FILES ${PROJECT_BINARY_DIR}/README ${PROJECT_BINARY_DIR}/copyright NEWS
          DESTINATION ${CONSOLE_INSTALL_DOCDIR})
endif()

set(CPACK_PACKAGE_NAME ${CONSOLE_PACKAGE})
set(CPACK_PACKAGE_VENDOR ${CONSOLE_VENDOR})
set(CPACK_PACKAGE_VERSION ${CONSOLE_VERSION})
set(CPACK_PACKAGE_CONTACT "Console programs maintainers <maintainers@console-programs.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "small console programs for data in fixed layouts")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "Five programs that each read one batch of data from standard input in a\n"
       "fixed layout and write one result in a fixed layout: meanboard ranks ten\n"
       "entrants by their mean mark, crestgrid lists the tops of a grid of heights,\n"
       "helixmate and helixmate-stream print complementary DNA strands, and\n"
       "admitlist admits the patients whose rating reaches a threshold. Input that\n"
       "breaks a layout is refused with one line on standard error.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
else()
  set(CPACK_GENERATOR DEB TGZ)
endif()

# A cross-build's packages are for its processor: Debian's name for it in the .deb, and
# the processor in the .tar.gz's name.
if(CMAKE_CROSSCOMPILING AND NOT WIN32)
  set(CPACK_SYSTEM_NAME ${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR})
  if(CMAKE_SYSTEM_PROCESSOR STREQUAL "aarch64")
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
  elseif(CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
  else()
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${CMAKE_SYSTEM_PROCESSOR})
  endif()
endif()

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Statically linked programs depend on no shared library.
if(NOT CONSOLE_STATIC)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()

# What Debian calls Built-Using: the sources of what the static programs embed, the C
# library and the compiler's runtime, as the packages that hold the libraries this compiler
# links name them. A cross compiler's libraries come from packages of their own, which name
# the sources they were built from.
function(console_built_using variable)
  find_program(dpkg_query dpkg-query)
  if(NOT dpkg_query OR NOT CONSOLE_STATIC OR WIN32)
    return()
  endif()
  set(named)
  foreach(library_source IN ITEMS "libc.a|glibc" "libstdc++.a|gcc-[0-9]+" "libgcc.a|gcc-[0-9]+")
    string(REPLACE "|" ";" library_source "${library_source}")
    list(GET library_source 0 library)
    list(GET library_source 1 source)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${library}
                    OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
    get_filename_component(path "${path}" REALPATH)
    execute_process(COMMAND ${dpkg_query} -S ${path} OUTPUT_VARIABLE owner
                    RESULT_VARIABLE status ERROR_QUIET)
    if(NOT status EQUAL 0)
      message(WARNING "No Debian package holds ${path}: the .deb names no Built-Using")
      return()
    endif()
    string(REGEX REPLACE "[:,].*" "" owner "${owner}")
    execute_process(COMMAND ${dpkg_query} -W "-f=\${source:Package} (= \${source:Version}), \${Built-Using}"
                            ${owner}
                    OUTPUT_VARIABLE fields COMMAND_ERROR_IS_FATAL ANY)
    string(REGEX MATCH "(^|, )(${source} \\(= [^)]+\\))" found "${fields}")
    if(found)
      list(APPEND named "${CMAKE_MATCH_2}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES named)
  list(JOIN named ", " named)
  set(${variable} "${named}" PARENT_SCOPE)
endfunction()
console_built_using(CPACK_CONSOLE_BUILT_USING)

# The source package: the tracked files of the commit (packaging/source-archive.cmake), the
# same archive the package workflow puts beside the binary packages. What CPack first packs
# is replaced by it; so that it packs little, it leaves out the builds and the benchmarks'
# data.
set(CPACK_CONSOLE_SOURCE_PREFIX ${CONSOLE_SOURCE_PREFIX})
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_PACKAGE_FILE_NAME ${CPACK_CONSOLE_SOURCE_PREFIX}-source)
set(CPACK_SOURCE_IGNORE_FILES "/[.]git/" "/build/" "/bench/data/")

# Packages that anyone can make again bit for bit: the same dates, time zone and permissions.
set(CPACK_CONSOLE_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_CONSOLE_COMMIT_EPOCH "${CONSOLE_VERSION_EPOCH}")
# How the programs are linked and stripped, for the packages' finishing steps.
if(NOT CONSOLE_STATIC)
  set(CPACK_CONSOLE_LINKED dynamic)
elseif(CONSOLE_HARDENED AND CONSOLE_STATIC_PIE)
  set(CPACK_CONSOLE_LINKED static-pie)
else()
  set(CPACK_CONSOLE_LINKED static)
endif()
set(CPACK_CONSOLE_OBJCOPY ${CMAKE_OBJCOPY})
set(CPACK_CONSOLE_RELEASE ${PROJECT_VERSION})
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/packaging/reproducible.cmake)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/debian/finish.cmake
                            ${PROJECT_SOURCE_DIR}/packaging/permissions.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/reproducible-archives.cmake)

include(CPack)
