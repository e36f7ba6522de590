# Cross-build for 64-bit Windows with the mingw-w64 toolchain; the tests run under wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

# The POSIX-thread variant: GoogleTest needs std::mutex, which the win32 variant lacks.
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Debian keeps the 64-bit loader outside PATH. Wine stores file names in the
# encoding of the locale, so it runs under a UTF-8 one to hold any Windows name.
# Debian's wine has no preloader to reserve the addresses every Windows process
# needs, so with address randomization the loader's heap now and then lands on
# one of them and a new process dies while starting (CreateProcessW fails with
# ERROR_INTERNAL_ERROR): setarch -R gives every process the same, working layout.
find_program(CRC24_WINE NAMES wine64 wine PATHS /usr/lib/wine)
if(CRC24_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR env LC_ALL=C.UTF-8 setarch -R ${CRC24_WINE})
endif()
