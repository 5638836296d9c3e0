#!/usr/bin/env bash
# missing_library_test.sh SOURCE_DIR GENERATOR MAKE_PROGRAM CXX_COMPILER QT6
# Configures the project with CMake pointed away from one library at a time, as on a machine that
# lacks its development package: configuring must stop, before generating anything, with a message
# that names the Debian package to install.
set -euo pipefail
# The build's own generator and compiler: a machine may have no other.
source_dir=$1
generator=$2
make_program=$3
compiler=$4
qt6=$5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The package CMake does not find, and a Debian package the message must name. Qt 6 looks for
# OpenGL itself, so without OpenGL it is Qt 6 that is missing (and qt6-base-dev brings OpenGL's
# package): the OpenGL case is the Qt 5 build's.
cases=("X11 libxdamage-dev" "GTest libgtest-dev" "benchmark libbenchmark-dev")
if [ "$qt6" = ON ]; then
  cases+=("Qt6 libqt6opengl6-dev")
else
  cases+=("Qt5 libqt5opengl5-dev" "OpenGL libglu1-mesa-dev")
fi
failures=0
for case in "${cases[@]}"; do
  read -r package debian_package <<<"$case"
  status=0
  cmake -S "$source_dir" -B "$work/$package" -G "$generator" -DCMAKE_MAKE_PROGRAM="$make_program" \
    -DCMAKE_CXX_COMPILER="$compiler" -DORBELLE_QT6="$qt6" \
    -DCMAKE_DISABLE_FIND_PACKAGE_"$package"=ON >"$work/$package.log" 2>&1 || status=$?
  if [ "$status" -eq 0 ]; then
    echo "FAIL without $package: configuring went on"
    failures=$((failures + 1))
  elif grep -q "Generating done" "$work/$package.log"; then
    echo "FAIL without $package: CMake generated the build before it failed"
    failures=$((failures + 1))
  # CMake wraps its messages: the words are compared with the lines joined.
  elif ! tr -s ' \n' '  ' <"$work/$package.log" | grep -q "apt-get install --no-install-recommends [^.]*$debian_package"; then
    echo "FAIL without $package: no message naming $debian_package in:"
    sed 's/^/    /' "$work/$package.log"
    failures=$((failures + 1))
  else
    echo "ok   without $package: $(tr -s ' \n' '  ' <"$work/$package.log" | grep -o "The build needs $package, [^.]*")"
  fi
done
echo "$((${#cases[@]} - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
