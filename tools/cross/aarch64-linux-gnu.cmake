# Cross-compiles for 64-bit ARM Linux with Debian's g++-aarch64-linux-gnu. Tests and programs
# run through qemu-user, with the target's C and C++ libraries from /usr/aarch64-linux-gnu.
#   cmake -S . -B build/aarch64 --toolchain tools/cross/aarch64-linux-gnu.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Run explicitly rather than through binfmt_misc, which containers often lack. CTest and
# gtest_discover_tests run every test binary this way.
find_program(FORMULA_QEMU_AARCH64 NAMES qemu-aarch64 qemu-aarch64-static REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${FORMULA_QEMU_AARCH64} -L /usr/aarch64-linux-gnu)
