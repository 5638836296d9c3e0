# Debian's ppc64el: cmake --toolchain cmake/toolchains/ppc64el.cmake (see debian_cross.cmake).
set(ORBELLE_CROSS_TRIPLET powerpc64le-linux-gnu)
set(ORBELLE_CROSS_PROCESSOR ppc64le)
set(ORBELLE_CROSS_QEMU qemu-ppc64le)
include(${CMAKE_CURRENT_LIST_DIR}/debian_cross.cmake)
