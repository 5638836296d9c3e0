# shellcheck shell=bash
# The Debian packages that debian/control's Build-Depends leaves out: those of the configurations
# beside the default one, of the cross stage, and of what only the scripts do. Each is named once,
# here; the test PackageNamesComeFromTheLists holds the docs' apt-get lines and CMake's messages
# to these lists and to debian/control. Sourced by scripts/common.sh; it sets only these lists and
# two functions.
# Debian 12, 13 and testing names. Every list is installed without recommends.

# What a Debian source package's build has without naming it (policy's build-essential): g++ and
# dpkg-dev, whose dpkg-checkbuilddeps tells the scripts what is missing.
BUILD_ESSENTIAL_PACKAGES=(build-essential)

# The Qt 6 presets. qt6-base-dev only recommends the OpenGL widgets' CMake files on Debian 12, and
# provides them on Debian 13.
QT6_PACKAGES=(qt6-base-dev libqt6opengl6-dev)

# The Clang presets. Clang needs no runtime of its own here: the sanitizers build with GCC, and
# Clang links with libgcc.
CLANG_PACKAGES=(clang)

# scripts/package: debhelper, which dpkg-buildpackage builds the Debian package with; the scripts'
# own builds leave it out of Build-Depends (build_dependencies).
PACKAGE_SCRIPT_PACKAGES=(debhelper)

# .ci/cross on this machine: CMake and Ninja build, qemu-user runs the suites, googletest's sources
# build GoogleTest for each architecture, Clang makes the arm64 Clang build, python3 reads the list
# of skipped tests, and mmdebstrap unpacks the arm64 root. Its arm64 Clang build alone, in a fresh
# root, installs these and the arm64 cross GCC and nothing else. Each
# architecture's cross GCC is g++-TRIPLET (cross_compiler_package), which brings the target's
# binutils, whose objdump the checks of the machine code use.
CROSS_HOST_PACKAGES=(cmake ninja-build qemu-user googletest "${CLANG_PACKAGES[@]}" python3)
CROSS_ROOT_MAKER_PACKAGES=(mmdebstrap)

# The arm64 packages unpacked into the root that .ci/cross builds and runs both programs against:
# the libraries of the build, Mesa's drivers, and the fonts trivane draws "Hello" with, the package
# this machine's frame used.
CROSS_PROGRAM_ROOT_PACKAGES=(
  libc6-dev qtbase5-dev libqt5opengl5-dev libglu1-mesa-dev libgl1-mesa-dri libx11-dev libxdamage-dev
  fonts-dejavu-core
)

# cross_compiler_package TRIPLET: Debian's cross GCC for the target TRIPLET.
cross_compiler_package() {
  echo "g++-$1"
}

# print_package_lists: each list above on a line of its own, its name first; the tests read these.
print_package_lists() {
  echo "BUILD_ESSENTIAL_PACKAGES ${BUILD_ESSENTIAL_PACKAGES[*]}"
  echo "QT6_PACKAGES ${QT6_PACKAGES[*]}"
  echo "CLANG_PACKAGES ${CLANG_PACKAGES[*]}"
  echo "PACKAGE_SCRIPT_PACKAGES ${PACKAGE_SCRIPT_PACKAGES[*]}"
  echo "CROSS_HOST_PACKAGES ${CROSS_HOST_PACKAGES[*]}"
  echo "CROSS_ROOT_MAKER_PACKAGES ${CROSS_ROOT_MAKER_PACKAGES[*]}"
  echo "CROSS_PROGRAM_ROOT_PACKAGES ${CROSS_PROGRAM_ROOT_PACKAGES[*]}"
}
