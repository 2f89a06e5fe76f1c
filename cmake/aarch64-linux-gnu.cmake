# Cross-builds the programs for 64-bit Arm Linux (Debian's g++-aarch64-linux-gnu) and runs
# them under qemu-aarch64.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CONSOLE_TRIPLE aarch64-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
