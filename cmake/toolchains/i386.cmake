# Debian's i386: cmake --toolchain cmake/toolchains/i386.cmake (see debian_cross.cmake).
set(ORBELLE_CROSS_TRIPLET i686-linux-gnu)
set(ORBELLE_CROSS_PROCESSOR i686)
set(ORBELLE_CROSS_QEMU qemu-i386)
include(${CMAKE_CURRENT_LIST_DIR}/debian_cross.cmake)
