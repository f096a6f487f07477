# ============================================================================
# What differs from one system and toolchain to the next
# ============================================================================
# Each setting is asked of the toolchain at hand rather than assumed from
# the system's name.

include(CheckCXXSourceCompiles)
include(CheckFunctionExists)

# A link flag counts as taken when the toolchain neither refuses it nor says
# that it went unused, as clang says of flags that mean nothing to it, or
# that it ignored it, as GNU ld 2.40 for 64-bit ARM says of
# -z pack-relative-relocs (a warning that --fatal-warnings lets through).
function(appgen_check_link_flag flag variable)
  set(CMAKE_REQUIRED_LINK_OPTIONS ${flag})
  check_cxx_source_compiles("int main() { return 0; }" ${variable}
    FAIL_REGEX "unused" FAIL_REGEX "unsupported" FAIL_REGEX "[Uu]nrecogni[sz]ed" FAIL_REGEX "unknown"
    FAIL_REGEX "ignored")
endfunction()

# The programs linked whole where the toolchain can: a run of a millisecond
# or two would spend a fifth of it in the dynamic loader.  A static PIE
# keeps the randomised addresses of a PIE.  Elsewhere the C++ runtime alone
# is linked in, where the linker takes it (GCC's does; Apple's clang refuses
# -static-libgcc): loading a shared libstdc++ made a run 1.7 times as long.
# Its relocations packed (DT_RELR) where the linker and the C library take
# them: the program relocates itself at every start, from a table a
# hundredth the size.  Each is taken once a program so linked has run, as a
# static PIE that links may still not start; a cross build with nothing to
# run it, where CMake 3.25's try_run crashes, takes the linker's word for
# the static PIE and packs no relocations.  The C and C++ libraries' parts
# that nothing calls are left out where the linker can (--gc-sections):
# their tables too would be relocated at every start.  A web page's program
# is a module of its own, linked whole as it is.
set(APPGEN_STATIC_RUNTIME_FLAGS "")
if(EMSCRIPTEN)
  return()
endif()
if(CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
  appgen_check_link_flag(-static-pie APPGEN_LINKER_TAKES_STATIC_PIE)
  set(static_pie ${APPGEN_LINKER_TAKES_STATIC_PIE})
  set(packed_relocations OFF)
else()
  include(CheckCXXSourceRuns)
  set(CMAKE_REQUIRED_LINK_OPTIONS -static-pie)
  check_cxx_source_runs("int main() { return 0; }" APPGEN_STATIC_PIE_RUNS)
  appgen_check_link_flag("-static-pie;-Wl,-z,pack-relative-relocs" APPGEN_LINKER_PACKS_RELOCATIONS)
  if(APPGEN_LINKER_PACKS_RELOCATIONS)
    set(CMAKE_REQUIRED_LINK_OPTIONS -static-pie -Wl,-z,pack-relative-relocs)
    check_cxx_source_runs("int main() { return 0; }" APPGEN_PACKED_RELOCATIONS_RUN)
  endif()
  unset(CMAKE_REQUIRED_LINK_OPTIONS)
  set(static_pie ${APPGEN_STATIC_PIE_RUNS})
  set(packed_relocations ${APPGEN_PACKED_RELOCATIONS_RUN})
endif()
if(static_pie AND NOT WIN32)
  list(APPEND APPGEN_STATIC_RUNTIME_FLAGS -static-pie)
  if(packed_relocations)
    list(APPEND APPGEN_STATIC_RUNTIME_FLAGS -Wl,-z,pack-relative-relocs)
  endif()
  appgen_check_link_flag("-static-pie;-Wl,--gc-sections" APPGEN_LINKER_COLLECTS_SECTIONS)
  if(APPGEN_LINKER_COLLECTS_SECTIONS)
    list(APPEND APPGEN_STATIC_RUNTIME_FLAGS -Wl,--gc-sections)
  endif()
else()
  appgen_check_link_flag(-static-libstdc++ APPGEN_LINKER_TAKES_STATIC_LIBSTDCXX)
  appgen_check_link_flag(-static-libgcc APPGEN_LINKER_TAKES_STATIC_LIBGCC)
  if(APPGEN_LINKER_TAKES_STATIC_LIBSTDCXX)
    list(APPEND APPGEN_STATIC_RUNTIME_FLAGS -static-libstdc++)
  endif()
  if(APPGEN_LINKER_TAKES_STATIC_LIBGCC)
    list(APPEND APPGEN_STATIC_RUNTIME_FLAGS -static-libgcc)
  endif()
endif()
# On Windows everything, the compiler's threads library too: the programs
# then need no DLL but Windows' own, wherever they were built.
if(WIN32)
  appgen_check_link_flag(-static APPGEN_LINKER_TAKES_STATIC)
  if(APPGEN_LINKER_TAKES_STATIC)
    list(APPEND APPGEN_STATIC_RUNTIME_FLAGS -static)
  endif()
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
