# How the project's targets are built, and add_console_program, the one step to add a program.

include(CheckIPOSupported)
include(GNUInstallDirs)
check_ipo_supported(RESULT console_lto_supported LANGUAGES CXX)

# Every program lands in one directory, where the demo and the tests find it.
set(CONSOLE_PROGRAM_DIR ${PROJECT_BINARY_DIR}/bin)

# Where an installation puts the programs: the usual places, or on Windows one folder to
# unzip, the programs beside their manuals, README and notices.
if(WIN32)
  set(CONSOLE_INSTALL_BINDIR .)
  # The manuals as text files are made from the pages with groff.
  find_program(CONSOLE_GROFF groff NO_CMAKE_FIND_ROOT_PATH)
  if(NOT CONSOLE_GROFF)
    message(FATAL_ERROR "The Windows build makes each program's manual as text with groff, "
                        "and finds none (Debian: apt-get install groff-base)")
  endif()
else()
  set(CONSOLE_INSTALL_BINDIR ${CMAKE_INSTALL_BINDIR})
endif()
# The documents of an installation: this README, the licence, NEWS and the examples.
set(CONSOLE_INSTALL_DOCDIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/${CONSOLE_PACKAGE})

# console_target(<target> [OPTIMISED]): C++20 without compiler extensions, and the project's
# warnings. OPTIMISED: in release builds, optimised across source files where the toolchain
# can, which lets the shared layer's calls be inlined into each program.
function(console_target target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "OPTIMISED" "" "")
  target_link_libraries(${target} PRIVATE console_options)
  set_target_properties(${target} PROPERTIES CXX_EXTENSIONS OFF)
  if(CONSOLE_HARDENED AND NOT WIN32)
    # Position independent, so that a program built of it loads at a random address.
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  endif()
  if(arg_OPTIMISED AND console_lto_supported)
    set_target_properties(${target} PROPERTIES INTERPROCEDURAL_OPTIMIZATION_RELEASE ON)
  endif()
  if(arg_OPTIMISED AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    # Each function and datum in a section of its own, so that linking a program keeps only
    # what it uses, of the runtimes above all.
    target_compile_options(${target} PRIVATE -ffunction-sections -fdata-sections)
  endif()
endfunction()

# console_manual_page(<name> <example> <page>)
#   The manual page of a program, man/<name>.1 with the sections every page shares put in
#   (man/sections/), and the build's version and the name of the program's example file
#   filled in, written to <page>. The same page gives the Windows manual: groff's register W
#   set to 1 takes the sections written for Windows in place of those for Linux.
function(console_manual_page name example page)
  string(REPLACE "-" "\\-" CONSOLE_NAME ${name})
  set(CONSOLE_EXAMPLE ${example})
  foreach(section options exit-status errors pause examples)
    set(fragment ${PROJECT_SOURCE_DIR}/man/sections/${section}.roff)
    set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${fragment})
    file(READ ${fragment} text)
    string(CONFIGURE "${text}" text @ONLY)
    string(STRIP "${text}" text)
    string(TOUPPER "CONSOLE_MAN_${section}" variable)
    string(REPLACE "-" "_" variable ${variable})
    set(${variable} "${text}")
  endforeach()
  configure_file(${PROJECT_SOURCE_DIR}/man/${name}.1 ${page} @ONLY)
endfunction()

# add_console_program(<name> <source>... EXAMPLE <file name> [STREAMING])
#   A program built on the console layer. Its example input is examples/<name>.txt and the
#   output it gives examples/<name>.expected; the demo, the tests, the fuzz target and the
#   benchmarks all take them from there, and an installation carries the input as <file
#   name>, the name the manuals use. Its manual page is man/<name>.1, installed except on
#   Windows, where it is a text file beside the program. STREAMING: the program writes as it
#   reads, so a refusal may follow the answers to earlier input; any other program writes
#   nothing before a refusal.
function(add_console_program name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "STREAMING" "EXAMPLE" "")
  if(NOT arg_EXAMPLE)
    message(FATAL_ERROR "add_console_program(${name}): EXAMPLE names the file its example "
                        "input is installed as, the name its manual uses")
  endif()
  foreach(needed examples/${name}.txt examples/${name}.expected man/${name}.1)
    if(NOT EXISTS ${PROJECT_SOURCE_DIR}/${needed})
      message(FATAL_ERROR "add_console_program(${name}): ${needed} is missing; every program "
                          "has an example input (.txt), its output (.expected) and a manual page")
    endif()
  endforeach()
  add_executable(${name} ${arg_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE console)
  console_target(${name} OPTIMISED)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CONSOLE_PROGRAM_DIR}
                                           CONSOLE_STREAMING ${arg_STREAMING})
  console_link_hardened(${name})
  if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_link_options(${name} PRIVATE -Wl,--gc-sections)
  endif()
  install(TARGETS ${name} RUNTIME DESTINATION ${CONSOLE_INSTALL_BINDIR})
  set(page ${PROJECT_BINARY_DIR}/man/${name}.1)
  console_manual_page(${name} ${arg_EXAMPLE} ${page})
  if(WIN32)
    # No link time in the header: the same sources give the same program.
    target_link_options(${name} PRIVATE -Wl,--no-insert-timestamp)
    console_windows_resources(${name} ${page})
    # Named so that no one takes it for the program's input.
    set(manual ${PROJECT_BINARY_DIR}/man/${name}-manual.txt)
    add_custom_command(OUTPUT ${manual}
                       COMMAND ${CMAKE_COMMAND} -DGROFF=${CONSOLE_GROFF}
                               -DPAGE=${page} -DOUTPUT=${manual}
                               -P ${PROJECT_SOURCE_DIR}/cmake/manual-text.cmake
                       DEPENDS ${page} ${PROJECT_SOURCE_DIR}/cmake/manual-text.cmake
                       VERBATIM)
    add_custom_target(${name}-manual ALL DEPENDS ${manual})
    install(FILES ${manual} DESTINATION .)
    # The example in the examples folder beside the program, with Windows line ends.
    configure_file(${PROJECT_SOURCE_DIR}/examples/${name}.txt
                   ${PROJECT_BINARY_DIR}/examples/${arg_EXAMPLE} @ONLY NEWLINE_STYLE CRLF)
    install(FILES ${PROJECT_BINARY_DIR}/examples/${arg_EXAMPLE} DESTINATION examples)
  else()
    install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    install(FILES ${PROJECT_SOURCE_DIR}/examples/${name}.txt
            DESTINATION ${CONSOLE_INSTALL_DOCDIR}/examples RENAME ${arg_EXAMPLE})
  endif()
  set_property(GLOBAL APPEND PROPERTY CONSOLE_PROGRAMS ${name})
endfunction()

# console_windows_resources(<name> <page>)
#   What Explorer shows of a program under Properties, Details: its version resource,
#   whose description is what the manual page's NAME says the program does; and its
#   manifest, which makes UTF-8 the program's code page, so that a file of any name, dropped
#   on the program, reaches it whole and opens.
function(console_windows_resources name page)
  file(STRINGS ${page} lines)
  list(FIND lines ".SH NAME" heading)
  math(EXPR heading "${heading} + 1")
  list(GET lines ${heading} names)
  string(REGEX REPLACE "^.* \\\\- " "" description "${names}")
  string(SUBSTRING "${description}" 0 1 first)
  string(TOUPPER "${first}" first)
  string(SUBSTRING "${description}" 1 -1 rest)
  set(CONSOLE_DESCRIPTION "${first}${rest}")
  set(CONSOLE_NAME ${name})
  # Four numbers, as Windows versions are: the release's, and 0.
  set(CONSOLE_VERSION_NUMBERS ${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0)
  set(CONSOLE_VERSION_DOTTED ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0)
  # A snapshot between releases says so: the numbers are those of the release before it.
  if(CONSOLE_VERSION_SNAPSHOT)
    set(CONSOLE_FILE_FLAGS VS_FF_PRERELEASE)
  else()
    set(CONSOLE_FILE_FLAGS 0)
  endif()
  set(folder ${PROJECT_BINARY_DIR}/resources/${name})
  set(CONSOLE_MANIFEST ${folder}/${name}.manifest)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/program.manifest ${CONSOLE_MANIFEST}
                 @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/program.rc ${folder}/${name}.rc @ONLY)
  target_sources(${name} PRIVATE ${folder}/${name}.rc)
endfunction()
