# The hardening every program gets, as Debian gives it to its own (dpkg-buildflags with
# hardening=+all) and a little more, where the compiler is GCC or Clang:
#   -fstack-protector-strong   a canary before the return address of every function with an
#                              array or an address taken, checked on return
#   -D_FORTIFY_SOURCE=2        the C library's copying functions checked against the sizes
#                              the compiler knows, in optimised builds
#   -fstack-clash-protection   a stack that grows a page at a time, so that it never jumps
#                              over the guard page into other memory
#   -fcf-protection (x86),     control-flow protection: returns and indirect jumps only to
#   -mbranch-protection        where the program means them to go, on processors that
#   =standard (64-bit Arm)     enforce it
#   position independence      the programs load at a random address (static-pie for the
#                              static ones), so that no address in them can be guessed
#   -z relro -z now            every symbol bound at start, and the tables that hold them
#                              read-only from then on
# The Windows programs get the stack protector: mingw-w64 links GCC's runtime for it into
# each .exe; the linker already marks them for ASLR, high-entropy ASLR and DEP.
# CONSOLE_HARDEN=OFF leaves it out, as the sanitizer builds do, whose checks overlap.
include(CheckCXXCompilerFlag)
include(CheckLinkerFlag)

set(CONSOLE_HARDENED OFF)
if(CONSOLE_HARDEN AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  set(CONSOLE_HARDENED ON)
  set(flags -fstack-protector-strong)
  if(NOT WIN32)
    list(APPEND flags -fstack-clash-protection)
    if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64|i[3-6]86|x86)$")
      list(APPEND flags -fcf-protection)
    elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64|ARM64)$")
      list(APPEND flags -mbranch-protection=standard)
    endif()
  endif()
  target_compile_options(console_options INTERFACE ${flags}
    # A level the compiler may set by default is replaced, not redefined.
    $<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2>)
  if(WIN32)
    target_link_options(console_options INTERFACE -fstack-protector-strong)
  endif()
  # How a hardened program is linked, statically or not; the static one position
  # independent where the C library can relocate itself (glibc on x86-64 and 64-bit Arm,
  # not on s390x).
  if(NOT WIN32)
    set(CMAKE_REQUIRED_LINK_OPTIONS -fPIE)
    check_linker_flag(CXX -static-pie CONSOLE_STATIC_PIE)
    unset(CMAKE_REQUIRED_LINK_OPTIONS)
    # A linker that can't pack them (s390x) only warns.
    check_linker_flag(CXX -Wl,--fatal-warnings,-z,pack-relative-relocs
                      CONSOLE_PACKED_RELOCATIONS)
  endif()
endif()

# console_link_hardened(<program>): links a program as the hardening above asks, statically
# when CONSOLE_STATIC is on.
function(console_link_hardened program)
  if(NOT CONSOLE_HARDENED OR WIN32)
    if(CONSOLE_STATIC)
      target_link_options(${program} PRIVATE -static)
    endif()
    return()
  endif()
  set_target_properties(${program} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  if(CONSOLE_STATIC AND CONSOLE_STATIC_PIE)
    target_link_options(${program} PRIVATE -static-pie)
  elseif(CONSOLE_STATIC)
    target_link_options(${program} PRIVATE -static)
  else()
    target_link_options(${program} PRIVATE -pie)
  endif()
  target_link_options(${program} PRIVATE -Wl,-z,relro -Wl,-z,now)
  if(CONSOLE_PACKED_RELOCATIONS)
    # Relocations packed, so that a static-pie program relocates itself at start in fewer
    # steps.
    target_link_options(${program} PRIVATE -Wl,-z,pack-relative-relocs)
  endif()
endfunction()
