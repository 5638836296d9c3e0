# Debian's armhf: cmake --toolchain cmake/toolchains/armhf.cmake (see debian_cross.cmake).
set(ORBELLE_CROSS_TRIPLET arm-linux-gnueabihf)
set(ORBELLE_CROSS_PROCESSOR armv7l)
set(ORBELLE_CROSS_QEMU qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/debian_cross.cmake)
