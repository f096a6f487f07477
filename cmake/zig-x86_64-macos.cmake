# macOS on Intel processors, by zig c++ (cmake/zig.cmake) with its headers
# of macOS and its libSystem:
#   cmake -B build-macos-x86_64 --toolchain cmake/zig-x86_64-macos.cmake
# Nothing here runs the programs: they need a Mac; so ctest lists the tests
# when it runs them, not the build.
set(CMAKE_SYSTEM_NAME Darwin)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(APPGEN_ZIG_TARGET x86_64-macos)
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
include(${CMAKE_CURRENT_LIST_DIR}/zig.cmake)
