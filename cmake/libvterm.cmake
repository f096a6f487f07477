# ============================================================================
# libvterm, which the tests read the screen through: the one installed for
# the toolchain, or built from its sources
# ============================================================================
# Debian installs libvterm for its own processors and C library only; a
# toolchain of another (zig c++ for musl or macOS) builds it here from its
# sources, as scripts/debian-source unpacks them:
#   -DAPPGEN_LIBVTERM_SOURCE=build-musl/libvterm/libvterm-0.1.4

set(APPGEN_LIBVTERM_SOURCE "" CACHE PATH "libvterm's sources, built with the tests instead of an installed libvterm")
if(APPGEN_LIBVTERM_SOURCE)
  enable_language(C)
  file(GLOB vterm_sources ${APPGEN_LIBVTERM_SOURCE}/src/*.c)
  add_library(appgen_vterm STATIC EXCLUDE_FROM_ALL ${vterm_sources})
  target_include_directories(appgen_vterm PRIVATE ${APPGEN_LIBVTERM_SOURCE}/include)
  set_target_properties(appgen_vterm PROPERTIES C_STANDARD 99 C_EXTENSIONS OFF)
  target_compile_options(appgen_vterm PRIVATE -w)  # its warnings are its own
  set(VTERM_INCLUDE_DIR ${APPGEN_LIBVTERM_SOURCE}/include)
  set(VTERM_LIBRARY appgen_vterm)
else()
  find_path(VTERM_INCLUDE_DIR vterm.h)
  find_library(VTERM_LIBRARY vterm)
endif()
