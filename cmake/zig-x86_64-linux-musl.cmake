# Linux x86-64 with musl's C library and libc++, by zig c++ (cmake/zig.cmake):
#   cmake -B build-musl --toolchain cmake/zig-x86_64-linux-musl.cmake
# The programs are linked static and so run on any Linux on x86-64, this
# machine's too.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(APPGEN_ZIG_TARGET x86_64-linux-musl)
include(${CMAKE_CURRENT_LIST_DIR}/zig.cmake)
