# Debian's riscv64: cmake --toolchain cmake/toolchains/riscv64.cmake (see debian_cross.cmake).
set(ORBELLE_CROSS_TRIPLET riscv64-linux-gnu)
set(ORBELLE_CROSS_PROCESSOR riscv64)
set(ORBELLE_CROSS_QEMU qemu-riscv64)
include(${CMAKE_CURRENT_LIST_DIR}/debian_cross.cmake)
