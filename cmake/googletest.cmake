# Decides whether the tests are built, and finds GoogleTest for them: the system's package, or
# a source tree built here (no package exists for a cross-build's target). With CRC24_TESTS
# left at AUTO, a missing GoogleTest only skips the tests, so that the command still builds.
set(crc24_tests OFF)
if(NOT CRC24_TESTS)
  return()
endif()

if(CMAKE_CROSSCOMPILING)
  set(CRC24_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest source tree to build the tests with")
endif()
if(CRC24_GTEST_SOURCE)
  if(EXISTS ${CRC24_GTEST_SOURCE}/CMakeLists.txt)
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(${CRC24_GTEST_SOURCE} googletest EXCLUDE_FROM_ALL)
    set(crc24_tests ON)
  endif()
  set(missing "there is no GoogleTest source tree in ${CRC24_GTEST_SOURCE}: install googletest "
              "(Debian, Ubuntu), or name another tree with -DCRC24_GTEST_SOURCE=DIR")
else()
  find_package(GTest)
  set(crc24_tests ${GTest_FOUND})
  set(missing "GoogleTest was not found: install libgtest-dev (Debian, Ubuntu), or name "
              "a GoogleTest source tree with -DCRC24_GTEST_SOURCE=DIR")
endif()

if(NOT crc24_tests)
  string(JOIN "" missing ${missing})
  if(CRC24_TESTS STREQUAL "AUTO")
    message(WARNING "The tests are skipped, because ${missing}. Only the command is built.")
  else()
    message(FATAL_ERROR "CRC24_TESTS is ${CRC24_TESTS}, but ${missing}.")
  endif()
endif()
