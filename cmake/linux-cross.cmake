# Shared by the Linux cross toolchain files: Debian's cross compiler for CMAKE_SYSTEM_PROCESSOR,
# its target root, and qemu-user to run what it builds, so that ctest runs the whole suite.
set(CMAKE_SYSTEM_NAME Linux)
set(triplet ${CMAKE_SYSTEM_PROCESSOR}-linux-gnu)
set(CMAKE_C_COMPILER ${triplet}-gcc)
set(CMAKE_CXX_COMPILER ${triplet}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# -L finds the target's loader and libraries.
find_program(CRC24_QEMU NAMES qemu-${CMAKE_SYSTEM_PROCESSOR} qemu-${CMAKE_SYSTEM_PROCESSOR}-static)
if(CRC24_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CRC24_QEMU} -L /usr/${triplet} ${crc24_qemu_options})
endif()
