# Shared by the toolchain files beside it, each of which sets ORBELLE_CROSS_TRIPLET (Debian's GNU
# triplet of the architecture), ORBELLE_CROSS_PROCESSOR and ORBELLE_CROSS_QEMU first.
#
# The compiler is Debian's cross GCC (g++-<triplet>), or with -DORBELLE_CROSS_CLANG=ON Clang
# aiming at the same triplet, with that GCC's headers, libraries and binutils. Without
# ORBELLE_SYSROOT the target's libc is the one the cross GCC brings in /usr/<triplet>; with it, a
# directory into which the architecture's packages were unpacked (for Qt, GL and X11). Programs
# and tests run under qemu-user, which finds the target's libraries under the same root.

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${ORBELLE_CROSS_PROCESSOR})

option(ORBELLE_CROSS_CLANG "Cross-compile with Clang instead of the cross GCC" OFF)
set(ORBELLE_SYSROOT "" CACHE PATH "Root of the target's unpacked packages; empty for /usr/${ORBELLE_CROSS_TRIPLET}")
# Also where the tests' own GoogleTest, built for this target, is found.
set(ORBELLE_CROSS_PREFIX "" CACHE PATH "Prefix of libraries built for the target, searched first")

if(ORBELLE_CROSS_CLANG)
  set(CMAKE_CXX_COMPILER clang++)
  set(CMAKE_CXX_COMPILER_TARGET ${ORBELLE_CROSS_TRIPLET})
else()
  set(CMAKE_CXX_COMPILER ${ORBELLE_CROSS_TRIPLET}-g++)
endif()

if(ORBELLE_SYSROOT)
  set(CMAKE_SYSROOT ${ORBELLE_SYSROOT})
  set(target_root ${ORBELLE_SYSROOT})
else()
  set(target_root /usr/${ORBELLE_CROSS_TRIPLET})
endif()
# The target's own binutils objdump (binutils-<triplet>, which the cross GCC brings), also under
# Clang: left to itself CMake takes llvm-objdump where one is installed and else this machine's
# objdump, which reads no other architecture.
find_program(CMAKE_OBJDUMP NAMES ${ORBELLE_CROSS_TRIPLET}-objdump REQUIRED)
set(CMAKE_FIND_ROOT_PATH ${ORBELLE_CROSS_PREFIX} ${target_root})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# try_compile projects read this file again and need the choices too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ORBELLE_CROSS_CLANG ORBELLE_SYSROOT ORBELLE_CROSS_PREFIX)

set(CMAKE_CROSSCOMPILING_EMULATOR ${ORBELLE_CROSS_QEMU} -L ${target_root})
