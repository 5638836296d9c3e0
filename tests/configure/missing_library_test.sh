#!/usr/bin/env bash
# missing_library_test.sh SOURCE_DIR GENERATOR MAKE_PROGRAM CXX_COMPILER QT6 BENCHMARK
# Configures the project with CMake pointed away from one library, or one part of a library, at a
# time, as on a machine that lacks its development package: configuring must stop, before
# generating anything, with a message that names exactly the Debian packages to install. Then the
# benchmark's own choices: it is built with the tests off, and left out it needs no libbenchmark;
# and scripts/run's first configure of a build/ needs none of the tests' packages.
# BENCHMARK is ON where this build has orbelle_bench, so libbenchmark-dev is installed.
set -euo pipefail
# The build's own generator and compiler: a machine may have no other.
source_dir=$1
generator=$2
make_program=$3
compiler=$4
qt6=$5
benchmark=$6
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
cases=0

# configure NAME OPTION...: configures into $work/NAME, with the file API asked for the targets;
# sets status to CMake's exit status, its output in $work/NAME.log.
configure() {
  local name=$1
  shift
  mkdir -p "$work/$name/.cmake/api/v1/query"
  touch "$work/$name/.cmake/api/v1/query/codemodel-v2"
  status=0
  cmake -S "$source_dir" -B "$work/$name" -G "$generator" -DCMAKE_MAKE_PROGRAM="$make_program" \
    -DCMAKE_CXX_COMPILER="$compiler" -DORBELLE_QT6="$qt6" "$@" >"$work/$name.log" 2>&1 || status=$?
}

# fail NAME REASON: counts a failure and shows CMake's output.
fail() {
  echo "FAIL $1: $2"
  sed 's/^/    /' "$work/$1.log"
  failures=$((failures + 1))
}

# Each case: what is missing, the options that hide it from CMake, the packages the message must
# name, in its order, and for a library that only some builds need, the option that leaves it out. A package that the project looks for is hidden whole. One part goes
# while the rest stays, as on a machine with libx11-dev but not libxdamage-dev: FindX11 keeps a
# path that is already set, and an empty one counts as not found; each Qt module is a package of
# its own that Qt's package looks for, hidden as if its files were not there (a <Module>_DIR that
# points elsewhere would not do: find_package searches again when it holds no package file).
# Qt 6 looks for OpenGL itself, so without OpenGL it is Qt 6 that is missing: the OpenGL case is
# the Qt 5 build's.
missing_cases=(
  "X11|-DCMAKE_DISABLE_FIND_PACKAGE_X11=ON|libx11-dev libxdamage-dev libxfixes-dev"
  "Xdamage|-DX11_Xdamage_INCLUDE_PATH= -DX11_Xdamage_LIB=|libxdamage-dev"
  "GTest|-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON|libgtest-dev|-DBUILD_TESTING=OFF"
  "benchmark|-DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON|libbenchmark-dev|-DORBELLE_BENCHMARK=OFF"
  "benchmark-with-tests-off|-DBUILD_TESTING=OFF -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON|libbenchmark-dev|-DORBELLE_BENCHMARK=OFF"
)
if [ "$qt6" = ON ]; then
  missing_cases+=(
    "Qt6|-DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON|qt6-base-dev libqt6opengl6-dev"
    "Qt6OpenGLWidgets|-DCMAKE_DISABLE_FIND_PACKAGE_Qt6OpenGLWidgets=ON|libqt6opengl6-dev"
  )
else
  missing_cases+=(
    "Qt5|-DCMAKE_DISABLE_FIND_PACKAGE_Qt5=ON|qtbase5-dev libqt5opengl5-dev"
    "Qt5OpenGL|-DCMAKE_DISABLE_FIND_PACKAGE_Qt5OpenGL=ON|libqt5opengl5-dev"
    "OpenGL|-DCMAKE_DISABLE_FIND_PACKAGE_OpenGL=ON|libgl-dev libglu1-mesa-dev"
  )
fi
for case in "${missing_cases[@]}"; do
  IFS='|' read -r name option_words expected way_out <<<"$case"
  read -r -a options <<<"$option_words"
  cases=$((cases + 1))
  configure "$name" "${options[@]}"
  # CMake wraps its messages: the words are read with the lines joined. Package names are lower
  # case, and what follows the message is not.
  message=$(tr -s ' \n' '  ' <"$work/$name.log" | grep -oE "The build needs .*--no-install-recommends( [a-z0-9][a-z0-9+.-]*)+" || true)
  named=${message##*--no-install-recommends }
  if [ "$status" -eq 0 ]; then
    fail "$name" "with $option_words configuring went on"
  elif grep -q "Generating done" "$work/$name.log"; then
    fail "$name" "with $option_words CMake generated the build before it failed"
  elif [ -z "$message" ] || [ "$named" != "$expected" ]; then
    fail "$name" "with $option_words the message names '$named', not '$expected'"
  elif [ -n "$way_out" ] && [[ $message != *" $way_out "* ]]; then
    fail "$name" "with $option_words the message does not say that $way_out leaves the library out"
  else
    echo "ok   $name: $(grep -oE "this was not found: [^.]*" <<<"$message");" \
      "the message names $named${way_out:+, and $way_out}"
  fi
done

# has_target NAME TARGET: whether the configure of $work/NAME made TARGET, as the file API says.
has_target() {
  compgen -G "$work/$1/.cmake/api/v1/reply/target-$2-*.json" >/dev/null
}

# How scripts/run configures a build/ it makes: on a machine with none of the tests' packages.
run_first=$(bash -c "source \"\$1\" && echo \"\${RUN_FIRST_CONFIGURE[*]}\"" common "$source_dir/scripts/common.sh")
# Each case: its name, its options, and whether orbelle_bench must be a target (yes or no).
benchmark_cases=(
  "benchmark-off|-DORBELLE_BENCHMARK=OFF -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON|no"
  "scripts-run-first|$run_first -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON|no"
)
if [ "$benchmark" = ON ]; then
  benchmark_cases+=("tests-off|-DBUILD_TESTING=OFF|yes")
fi
for case in "${benchmark_cases[@]}"; do
  IFS='|' read -r name option_words wanted <<<"$case"
  read -r -a options <<<"$option_words"
  cases=$((cases + 1))
  configure "$name" "${options[@]}"
  if [ "$status" -ne 0 ] || ! grep -q "Generating done" "$work/$name.log"; then
    fail "$name" "configuring with $option_words failed"
  elif ! has_target "$name" orbelle; then
    fail "$name" "the file API lists no target orbelle, so it cannot tell of orbelle_bench"
  elif has_target "$name" orbelle_bench && [ "$wanted" = no ]; then
    fail "$name" "configuring with $option_words made orbelle_bench"
  elif ! has_target "$name" orbelle_bench && [ "$wanted" = yes ]; then
    fail "$name" "configuring with $option_words made no orbelle_bench"
  else
    echo "ok   $name: configured with $option_words, orbelle_bench made: $wanted"
  fi
done
echo "$((cases - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
