# The Debian package, made from the build tree with `cpack -G DEB`: the install rules'
# files under /usr, with the dependencies that dpkg-shlibdeps reads off the binary.
set(CRC24_PACKAGE_CONTACT "crc24 authors <crc24@example.org>" CACHE STRING
    "Maintainer of the Debian package, \"Name <address>\"; set by whoever publishes it")

set(CPACK_PACKAGE_NAME crc24)
set(CPACK_PACKAGE_VENDOR "the crc24 authors")
set(CPACK_PACKAGE_CONTACT "${CRC24_PACKAGE_CONTACT}")
# The summary is the man page's NAME line, so that both describe the command alike.
set(crc24_command_summary "24-bit CRC of files, one line per file")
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
# The .debs install under /usr; a Windows zip holds bin, lib and include at its top.
if(NOT WIN32)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
endif()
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
# One package for each install component, in Debian's split: the command, which links the
# engine itself and so needs no libcrc24-1, the library's runtime and its development files.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_COMMAND_PACKAGE_NAME crc24)
# Each package's first line is its own summary, so no CPACK_PACKAGE_DESCRIPTION_SUMMARY is set
# for CPack to put before them all.
set(CPACK_DEBIAN_COMMAND_DESCRIPTION "${crc24_command_summary}\n${CPACK_PACKAGE_DESCRIPTION}")
set(crc24_library_description
    "libcrc24 computes the CRC-24 of RFC 4880, the checksum of OpenPGP's ASCII\n"
    "armor and of the crc24 command, and from a zero register the CRC24A of LTE,\n"
    "with the carry-less multiply instructions of x86-64 and 64-bit ARM CPUs where\n"
    "they run. Its C interface is five functions, safe to call from any thread.")
string(JOIN "" crc24_library_description ${crc24_library_description})
set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME libcrc24-1)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION "CRC-24 of RFC 4880 (OpenPGP), shared library\n${crc24_library_description}")
# The shlibs file tells dpkg-shlibdeps which package a program linking libcrc24.so.1 needs.
# dpkg's ldconfig trigger refreshes the loader's cache; the postinst and postrm named here
# do not exist, which keeps CPack from writing its own that call ldconfig.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_LIST_DIR}/debian/triggers
    ${CMAKE_CURRENT_LIST_DIR}/debian/no-script/postinst ${CMAKE_CURRENT_LIST_DIR}/debian/no-script/postrm)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libcrc24-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION
    "CRC-24 of RFC 4880 (OpenPGP), development files\n${crc24_library_description}\n"
    "This package holds the header, the static library, the pkg-config and\n"
    "CMake files, and the manual page.")
string(JOIN "" CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION ${CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION})
set(CPACK_COMPONENT_DEVELOPMENT_DEPENDS runtime)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)

# What a .deb has beyond the install rules' files, and what it holds compressed.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/debian/layout.cmake)
set(CPACK_CRC24_CHANGELOG ${CMAKE_CURRENT_LIST_DIR}/debian/changelog.in)
set(CPACK_CRC24_LICENSE Expat)  # the terms in LICENSE, by Debian's name for them
set(CPACK_CRC24_DOCDIR ${CMAKE_INSTALL_DOCDIR})
set(CPACK_CRC24_MANDIR ${CMAKE_INSTALL_MANDIR})
set(CPACK_CRC24_DATADIR ${CMAKE_INSTALL_DATADIR})

include(CPack)
