# ============================================================================
# What differs from one system and toolchain to the next
# ============================================================================
# Each setting is asked of the toolchain at hand rather than assumed from
# the system's name.

include(CheckFunctionExists)
include(CheckLinkerFlag)

# The C++ runtime linked into the programs, where the linker takes it: GCC's
# does; Apple's clang refuses -static-libgcc.
set(APPGEN_STATIC_RUNTIME_FLAGS "")
check_linker_flag(CXX -static-libstdc++ APPGEN_LINKER_TAKES_STATIC_LIBSTDCXX)
check_linker_flag(CXX -static-libgcc APPGEN_LINKER_TAKES_STATIC_LIBGCC)
if(APPGEN_LINKER_TAKES_STATIC_LIBSTDCXX)
  list(APPEND APPGEN_STATIC_RUNTIME_FLAGS -static-libstdc++)
endif()
if(APPGEN_LINKER_TAKES_STATIC_LIBGCC)
  list(APPEND APPGEN_STATIC_RUNTIME_FLAGS -static-libgcc)
endif()

# openpty and forkpty, for the tests and the figures: in the C library of
# glibc 2.34 and later and of macOS, in libutil elsewhere.
if(NOT WIN32)
  check_function_exists(openpty APPGEN_C_LIBRARY_HAS_OPENPTY)
  if(APPGEN_C_LIBRARY_HAS_OPENPTY)
    set(APPGEN_PTY_LIBRARIES "")
  else()
    set(APPGEN_PTY_LIBRARIES util)
  endif()
endif()

# The programs under test, when they are built for another processor, run
# through the toolchain's emulator, as ctest runs the test programs.
list(JOIN CMAKE_CROSSCOMPILING_EMULATOR " " APPGEN_PROGRAM_EMULATOR)
