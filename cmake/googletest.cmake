# ============================================================================
# GoogleTest: the one installed for the toolchain, or built from its sources
# ============================================================================
# Debian installs GoogleTest for its own processors only, and built with
# libstdc++; a toolchain that finds none (MinGW for Windows) or one that it
# cannot link (clang with libc++, zig c++) builds it here from Debian's
# sources, package googletest.

set(APPGEN_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH
    "GoogleTest's sources, built with the tests where the toolchain has no GoogleTest")

# Asked before find_package, whose targets would take the names that the
# sources' build gives its own.
find_path(APPGEN_INSTALLED_GTEST_INCLUDE_DIR gtest/gtest.h)
find_library(APPGEN_INSTALLED_GTEST_LIBRARY gtest)
if(APPGEN_INSTALLED_GTEST_INCLUDE_DIR AND APPGEN_INSTALLED_GTEST_LIBRARY)
  find_package(Threads)
  set(CMAKE_REQUIRED_INCLUDES ${APPGEN_INSTALLED_GTEST_INCLUDE_DIR})
  set(CMAKE_REQUIRED_LIBRARIES ${APPGEN_INSTALLED_GTEST_LIBRARY} Threads::Threads)
  check_cxx_source_compiles([[
    #include <gtest/gtest.h>
    int main() { return testing::Message().GetString().empty() ? 0 : 1; }
  ]] APPGEN_INSTALLED_GTEST_LINKS)
  unset(CMAKE_REQUIRED_INCLUDES)
  unset(CMAKE_REQUIRED_LIBRARIES)
  if(APPGEN_INSTALLED_GTEST_LINKS)
    find_package(GTest QUIET)
  endif()
endif()

if(NOT GTest_FOUND AND EXISTS ${APPGEN_GOOGLETEST_SOURCE}/CMakeLists.txt)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${APPGEN_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  # Unoptimised: its speed matters nothing to the tests, and its one big
  # source, built anew by each such toolchain, takes half the time so.
  target_compile_options(gtest PRIVATE -O0)
  set(GTest_FOUND TRUE)
endif()
