# Cross-compiling for 64-bit Arm Linux with Debian's cross compiler (g++-aarch64-linux-gnu); the
# programs built run here under qemu (qemu-user-static), which is how ctest runs the tests and the
# build runs the font converter:
#   cmake -S . -B build/arm64 -G Ninja --toolchain cmake/aarch64-linux-gnu.cmake
# The program links the arm64 libraries of Debian multiarch (libpng-dev:arm64 and the rest, after
# dpkg --add-architecture arm64); -DINTRO_HOST=OFF builds the show, the machine and their tests,
# which need none.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# Libraries and headers come from the target's own trees, never from the build machine's: the
# cross packages' /usr/aarch64-linux-gnu, and Debian multiarch's /usr/lib/aarch64-linux-gnu under
# the root (CMake looks in lib/<the compiler's architecture>, never in lib/x86_64-linux-gnu). The
# headers in /usr/include are the same for every architecture. Programs run at build time are the
# build machine's.
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# -L: the Arm dynamic loader and C library live in the cross packages' tree.
find_program(INTRO_QEMU_AARCH64 NAMES qemu-aarch64-static qemu-aarch64)
if(INTRO_QEMU_AARCH64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${INTRO_QEMU_AARCH64} -L /usr/aarch64-linux-gnu)
endif()

# Installed under /usr (the Debian package), libraries go to Debian multiarch's lib/aarch64-linux-gnu
# as GNUInstallDirs chooses for a native build; for a cross build it would say lib.
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr"
   AND (NOT DEFINED CACHE{CMAKE_INSTALL_LIBDIR} OR "$CACHE{CMAKE_INSTALL_LIBDIR}" STREQUAL "lib"))
  set(CMAKE_INSTALL_LIBDIR lib/aarch64-linux-gnu CACHE PATH "Object code libraries (LIBDIR)" FORCE)
endif()
