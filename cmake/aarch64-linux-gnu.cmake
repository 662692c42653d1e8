# Cross-compiling for 64-bit Arm Linux with Debian's cross compiler (g++-aarch64-linux-gnu); the
# programs built run here under qemu (qemu-user-static), which is how ctest runs the tests:
#   cmake -S . -B build/arm64 -G Ninja --toolchain cmake/aarch64-linux-gnu.cmake -DINTRO_HOST=OFF
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# Libraries and headers come from the target's own tree (the cross packages, or Debian multiarch
# under /usr/lib/aarch64-linux-gnu), never from the build machine's; programs run at build time do.
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# -L: the Arm dynamic loader and C library live in the cross packages' tree.
find_program(INTRO_QEMU_AARCH64 NAMES qemu-aarch64-static qemu-aarch64)
if(INTRO_QEMU_AARCH64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${INTRO_QEMU_AARCH64} -L /usr/aarch64-linux-gnu)
endif()
