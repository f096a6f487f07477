# ============================================================================
# GoogleTest: the one installed for the toolchain, or built from its sources
# ============================================================================
# Debian installs GoogleTest for its own processors only; a cross toolchain
# (MinGW for Windows) builds it here from Debian's sources, package googletest.

set(APPGEN_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH
    "GoogleTest's sources, built with the tests where the toolchain has no GoogleTest")
find_package(GTest QUIET)
if(NOT GTest_FOUND AND EXISTS ${APPGEN_GOOGLETEST_SOURCE}/CMakeLists.txt)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${APPGEN_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  set(GTest_FOUND TRUE)
endif()
