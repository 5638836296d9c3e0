# Debian's arm64: cmake --toolchain cmake/toolchains/arm64.cmake (see debian_cross.cmake).
set(ORBELLE_CROSS_TRIPLET aarch64-linux-gnu)
set(ORBELLE_CROSS_PROCESSOR aarch64)
set(ORBELLE_CROSS_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/debian_cross.cmake)
