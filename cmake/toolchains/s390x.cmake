# Debian's s390x: cmake --toolchain cmake/toolchains/s390x.cmake (see debian_cross.cmake).
set(ORBELLE_CROSS_TRIPLET s390x-linux-gnu)
set(ORBELLE_CROSS_PROCESSOR s390x)
set(ORBELLE_CROSS_QEMU qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/debian_cross.cmake)
