# Cross-builds the programs for IBM Z Linux, a big-endian processor (Debian's
# g++-s390x-linux-gnu), and runs them under qemu-s390x.
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(CONSOLE_TRIPLE s390x-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
