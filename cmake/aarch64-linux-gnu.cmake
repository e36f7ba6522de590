# Cross-build for 64-bit ARM Linux; the tests run under qemu-aarch64.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
# The package is for the target, whose Debian name dpkg on this machine cannot tell.
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
# Every extension qemu knows, so that the run-time choice of kernel sees the crypto instructions.
set(crc24_qemu_options -cpu max)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
