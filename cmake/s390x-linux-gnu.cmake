# Cross-build for big-endian IBM Z Linux; the tests run under qemu-s390x, which is how a
# byte-order mistake shows on this little-endian machine.
set(CMAKE_SYSTEM_PROCESSOR s390x)
# The package is for the target, whose Debian name dpkg on this machine cannot tell.
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
