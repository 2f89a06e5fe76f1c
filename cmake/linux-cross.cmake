# What the Linux cross-builds share, for a toolchain file that sets CMAKE_SYSTEM_PROCESSOR
# and CONSOLE_TRIPLE: Debian's cross compiler g++-<triple> and its libraries, and, where
# Debian's qemu-user is installed, the processor's emulator to run what is built, tests
# included. Static programs run under it as they are; the rest find their libraries in
# the cross compiler's root.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_CXX_COMPILER ${CONSOLE_TRIPLE}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${CONSOLE_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(CONSOLE_QEMU NAMES qemu-${CMAKE_SYSTEM_PROCESSOR} NO_CMAKE_FIND_ROOT_PATH)
if(CONSOLE_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CONSOLE_QEMU} -L /usr/${CONSOLE_TRIPLE})
endif()
