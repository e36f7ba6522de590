# Run by cpack on the staged files, before it makes the .deb, to give them Debian's layout:
# the man page and the documents compressed (with no name or time in the header, so that
# two runs give the same bytes), a changelog, LICENSE as a machine-readable copyright file,
# and the zsh completion where Debian's zsh looks for those of packages.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
find_program(GZIP gzip REQUIRED)
set(doc ${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/${CPACK_CRC24_DOCDIR})
set(man ${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/${CPACK_CRC24_MANDIR})
set(zsh ${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/${CPACK_CRC24_DATADIR}/zsh)

function(compress file)
  execute_process(COMMAND ${GZIP} -9 --no-name --force ${file} COMMAND_ERROR_IS_FATAL ANY)
endfunction()

# The copyright file holds the terms as one field: every line indented, a blank one as ".".
file(READ ${CPACK_RESOURCE_FILE_LICENSE} license)
if(NOT license MATCHES "(^|\n)Copyright \\(c\\) ([^\n]+)\n\n(.+[^\n])\n*$")
  message(FATAL_ERROR "${CPACK_RESOURCE_FILE_LICENSE} lacks a line 'Copyright (c) ...' and then the terms")
endif()
set(holder ${CMAKE_MATCH_2})
set(terms ${CMAKE_MATCH_3})
while(terms MATCHES "\n\n")
  string(REPLACE "\n\n" "\n.\n" terms "${terms}")
endwhile()
string(REPLACE "\n" "\n " terms "${terms}")
file(WRITE ${doc}/copyright
     "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
     "Upstream-Name: ${CPACK_PACKAGE_NAME}\n\n"
     "Files: *\nCopyright: ${holder}\nLicense: ${CPACK_CRC24_LICENSE}\n ${terms}\n")
file(REMOVE ${doc}/LICENSE)

configure_file(${CPACK_CRC24_CHANGELOG} ${doc}/changelog @ONLY)
compress(${doc}/changelog)
compress(${doc}/README.md)
compress(${man}/man1/crc24.1)
file(MAKE_DIRECTORY ${zsh}/vendor-completions)
file(RENAME ${zsh}/site-functions/_crc24 ${zsh}/vendor-completions/_crc24)
file(REMOVE_RECURSE ${zsh}/site-functions)  # it held only that file

# dpkg-shlibdeps reads debian/shlibs.local in the staging folder before any other shlibs.
set(local_shlibs "")
foreach(shlibs IN LISTS CPACK_CRC24_CROSS_SHLIBS)
  file(READ ${shlibs} entries)
  string(REPLACE ":${CPACK_DEBIAN_PACKAGE_ARCHITECTURE}" "" entries "${entries}")
  string(REPLACE "-${CPACK_DEBIAN_PACKAGE_ARCHITECTURE}-cross" "" entries "${entries}")
  string(APPEND local_shlibs "${entries}")
endforeach()
if(local_shlibs)
  file(WRITE ${CPACK_TEMPORARY_DIRECTORY}/debian/shlibs.local "${local_shlibs}")
endif()
