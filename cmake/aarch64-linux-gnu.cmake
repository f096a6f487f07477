# Linux on 64-bit ARM with Debian's cross compiler (package
# g++-aarch64-linux-gnu), run under qemu-user (package qemu-user).
#   cmake -B build-aarch64 --toolchain cmake/aarch64-linux-gnu.cmake
# The test libraries come from Debian's arm64 packages beside the host's
# (dpkg --add-architecture arm64; libgtest-dev:arm64 libvterm-dev:arm64),
# which the compiler finds under /usr/lib/aarch64-linux-gnu by itself.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# The loader and the C library both from the cross compiler's sysroot: the
# loader would otherwise take the C library of the arm64 packages, of
# another build, and a program of both hangs in its first fork or thread.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /usr/aarch64-linux-gnu -E LD_LIBRARY_PATH=/usr/aarch64-linux-gnu/lib)
