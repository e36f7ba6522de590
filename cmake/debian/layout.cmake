# Run by cpack on the staged files, before it makes the .debs, to give them Debian's layout:
# the man pages and the documents compressed (with no name or time in the header, so that
# two runs give the same bytes), in each package a changelog and LICENSE as a machine-readable
# copyright file, and the zsh completion where Debian's zsh looks for those of packages.
# Each install component is staged in a folder of its own and makes one package.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
find_program(GZIP gzip REQUIRED)
set(components command runtime development)
set(command ${CPACK_TEMPORARY_DIRECTORY}/command${CPACK_PACKAGING_INSTALL_PREFIX})
set(development ${CPACK_TEMPORARY_DIRECTORY}/development${CPACK_PACKAGING_INSTALL_PREFIX})
set(doc ${command}/${CPACK_CRC24_DOCDIR})
set(zsh ${command}/${CPACK_CRC24_DATADIR}/zsh)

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
foreach(component IN LISTS components)
  string(TOUPPER ${component} upper)
  set(package_doc ${CPACK_TEMPORARY_DIRECTORY}/${component}${CPACK_PACKAGING_INSTALL_PREFIX}/share/doc/${CPACK_DEBIAN_${upper}_PACKAGE_NAME})
  file(WRITE ${package_doc}/copyright
       "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
       "Upstream-Name: ${CPACK_PACKAGE_NAME}\n\n"
       "Files: *\nCopyright: ${holder}\nLicense: ${CPACK_CRC24_LICENSE}\n ${terms}\n")
  configure_file(${CPACK_CRC24_CHANGELOG} ${package_doc}/changelog @ONLY)
  compress(${package_doc}/changelog)
endforeach()
file(REMOVE ${doc}/LICENSE)

compress(${doc}/README.md)
compress(${command}/${CPACK_CRC24_MANDIR}/man1/crc24.1)
compress(${development}/${CPACK_CRC24_MANDIR}/man3/crc24.3)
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
# Only the packages with binaries run dpkg-shlibdeps, which removes the file again.
if(local_shlibs)
  foreach(component command runtime)
    file(WRITE ${CPACK_TEMPORARY_DIRECTORY}/${component}/debian/shlibs.local "${local_shlibs}")
  endforeach()
endif()
