# The Debian package, made from the build tree with `cpack -G DEB`: the install rules'
# files under /usr, with the dependencies that dpkg-shlibdeps reads off the binary.
set(CRC24_PACKAGE_CONTACT "crc24 authors <crc24@example.org>" CACHE STRING
    "Maintainer of the Debian package, \"Name <address>\"; set by whoever publishes it")

set(CPACK_PACKAGE_NAME crc24)
set(CPACK_PACKAGE_VENDOR "the crc24 authors")
set(CPACK_PACKAGE_CONTACT "${CRC24_PACKAGE_CONTACT}")
# The summary is the man page's NAME line, so that both describe the command alike.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "24-bit CRC of files, one line per file")
set(CPACK_PACKAGE_DESCRIPTION
    "crc24 prints a checksum for each file it is given, so that copies of files\n"
    "can be compared. The value is the CRC-24 of RFC 4880 computed over the\n"
    "file's bytes followed by one 0xFF byte, printed in decimal, one line per\n"
    "file. The names may come from the command line, with * and ? wildcards,\n"
    "or from a list file with one name per line.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_RESOURCE_FILE_README "${PROJECT_SOURCE_DIR}/README.md")

if(NOT WIN32)
  set(CPACK_GENERATOR DEB)
endif()
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# crc24_<version>_<architecture>.deb, with the architecture that dpkg reports.
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Depends is read off the binary (dpkg-shlibdeps, which needs `file`), so it names
# the libraries and versions of the system that built it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# A cross build links the cross packages' copies of the libraries, under the target's root, where
# dpkg-shlibdeps does not look. Their shlibs name the target's packages with an architecture
# qualifier, and their symbols files name the cross packages: layout.cmake hands dpkg-shlibdeps
# the shlibs with both mended, so that Depends names what the target system installs.
if(CMAKE_CROSSCOMPILING AND CPACK_DEBIAN_PACKAGE_ARCHITECTURE)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_FIND_ROOT_PATH}/lib)
  file(GLOB CPACK_CRC24_CROSS_SHLIBS /var/lib/dpkg/info/*-${CPACK_DEBIAN_PACKAGE_ARCHITECTURE}-cross.shlibs)
endif()
# What a .deb has beyond the install rules' files, and what it holds compressed.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/debian/layout.cmake)
set(CPACK_CRC24_CHANGELOG ${CMAKE_CURRENT_LIST_DIR}/debian/changelog.in)
set(CPACK_CRC24_LICENSE Expat)  # the terms in LICENSE, by Debian's name for them
set(CPACK_CRC24_DOCDIR ${CMAKE_INSTALL_DOCDIR})
set(CPACK_CRC24_MANDIR ${CMAKE_INSTALL_MANDIR})
set(CPACK_CRC24_DATADIR ${CMAKE_INSTALL_DATADIR})

include(CPack)
