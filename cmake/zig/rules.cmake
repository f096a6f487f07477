# Read by CMake after its own rules for the platform and compiler
# (CMAKE_USER_MAKE_RULES_OVERRIDE in cmake/zig.cmake).  CMake asks a
# compiler for macOS to pass -v to the linker too, to learn its search
# paths; Zig's linker refuses the flag, and the paths are Zig's own.
set(CMAKE_C_VERBOSE_FLAG -v)
set(CMAKE_CXX_VERBOSE_FLAG -v)
