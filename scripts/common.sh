# shellcheck shell=bash
# Shared by scripts/run, scripts/test and scripts/bench: install what is missing, build, and find a
# display. Sourced, not run: it sets no shell option of its own, and its functions report failure by
# their status, so they behave the same under the scripts' set -euo pipefail and in a caller's if.

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD_DIR=${BUILD_DIR:-"$ROOT/build"}

# Debian 12 and 13 packages the build, the tests and the virtual display need. They are installed
# without recommends, so each one is named here.
REQUIRED_PACKAGES=(
  cmake ninja-build g++ binutils
  qtbase5-dev libqt5opengl5-dev libglu1-mesa-dev libgl1-mesa-dri libx11-dev libxdamage-dev
  libgtest-dev libbenchmark-dev
  xvfb xauth x11-utils fonts-dejavu-core openbox
  python3 shellcheck
  dpkg-dev  # dpkg-gencontrol: the installed size that the package's repack is tested against
)

# How scripts/run and scripts/test configure build/: the same in both, so that the order they run
# in cannot change whether a warning fails the build.
DEFAULT_CONFIGURE=(-DORBELLE_WARNINGS_AS_ERRORS=ON)

say() { printf '%s: %s\n' "$(basename "$0")" "$*" >&2; }

# missing_packages PACKAGE...: prints those that no installed package is or provides (Debian 13's
# qt6-base-dev provides libqt6opengl6-dev, which Debian 12 ships on its own).
missing_packages() {
  local installed package
  # Without a working dpkg-query nothing counts as installed.
  installed=$(dpkg-query -W -f='${db:Status-Abbrev}|${Package}|${Provides}\n' 2>/dev/null |
    awk -F'|' '$1 ~ /^ii/ { print $2; n = split($3, p, ", "); for (i = 1; i <= n; i++) { sub(/ .*/, "", p[i]); print p[i] } }') ||
    installed=""
  for package in "$@"; do
    grep -qxF -- "$package" <<<"$installed" || printf '%s\n' "$package"
  done
}

# ensure_packages [EXTRA PACKAGE...]: installs whatever of the required and extra packages is missing.
ensure_packages() {
  local wanted=("${REQUIRED_PACKAGES[@]}" "$@") missing=()
  if ! command -v dpkg-query >/dev/null 2>&1 || ! command -v apt-get >/dev/null 2>&1; then
    say "no apt-get here; install these packages (Debian 12 and 13 names) by hand: ${wanted[*]}"
    return 1
  fi
  mapfile -t missing < <(missing_packages "${wanted[@]}")
  if [ ${#missing[@]} -eq 0 ]; then
    return 0
  fi

  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
      say "missing packages and no sudo to install them: ${missing[*]}"
      return 1
    fi
    sudo=(sudo)
  fi
  say "installing: ${missing[*]}"
  # sudo's env_reset drops variables set before it, so the front end is set after it.
  if ! "${sudo[@]}" apt-get update -qq ||
    ! "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null; then
    say "apt-get could not install: ${missing[*]}"
    return 1
  fi
}

# Packages that only some build configurations need. Clang needs no runtime of its own here: the
# sanitizers build with GCC, and Clang links with libgcc. qt6-base-dev only recommends the
# OpenGL widgets' CMake files. Printed on one line, which scripts/test reads.
packages_for_preset() {
  local packages=()
  case "$1" in *clang*) packages+=(clang) ;; esac
  case "$1" in qt6*) packages+=(qt6-base-dev libqt6opengl6-dev) ;; esac
  echo "${packages[*]}"
}

# build_project DIR [CONFIGURE ARGUMENT...]: configures DIR unless a configure there has finished,
# then builds it. A configure that failed leaves a cache but no build file, and is done again.
build_project() {
  local dir=$1
  shift
  if [ ! -f "$dir/CMakeCache.txt" ] || { [ ! -f "$dir/build.ninja" ] && [ ! -f "$dir/Makefile" ]; }; then
    local generator=()
    if [ ! -f "$dir/CMakeCache.txt" ] && command -v ninja >/dev/null 2>&1; then
      generator=(-G Ninja)
    fi
    (cd "$ROOT" && cmake -S "$ROOT" -B "$dir" "${generator[@]}" "$@" >/dev/null) || return 1
  fi
  cmake --build "$dir" --parallel "$(nproc 2>/dev/null || echo 2)"
}

# Builds build/ the one way scripts/run and scripts/test configure it.
build_default_project() {
  build_project "$BUILD_DIR" "${DEFAULT_CONFIGURE[@]}"
}

display_works() {
  [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1
}

# Runs a command on a fresh virtual X display and passes its exit status on.
run_on_virtual_display() {
  if ! command -v xvfb-run >/dev/null 2>&1 || ! command -v Xvfb >/dev/null 2>&1; then
    say "no X display (DISPLAY is '${DISPLAY:-}') and no Xvfb to make one: install the xvfb and xauth packages"
    return 1
  fi
  local log runtime_dir=""
  log=$(mktemp)
  if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    runtime_dir=$(mktemp -d)
    export XDG_RUNTIME_DIR=$runtime_dir
  fi
  # xvfb-run starts the command even when Xvfb died, and its clean-up can change the exit
  # status; so the command runs behind a few lines that first try the display and, when they
  # cannot reach it, create the file named by their first argument.
  local no_display="$log.no-display"
  local try_display_then_run
  try_display_then_run=$(
    cat <<'EOF'
mark=$1
shift
if ! xdpyinfo >/dev/null 2>&1; then
  : >"$mark"
  exit 1
fi
exec "$@"
EOF
  )
  local status=0
  xvfb-run --auto-servernum --error-file="$log" --server-args="-screen 0 1280x1024x24 -nolisten tcp" \
    bash -c "$try_display_then_run" try-display "$no_display" "$@" || status=$?
  if [ -e "$no_display" ]; then
    say "the virtual X display failed to start: $(head -n 1 "$log")"
    rm -f "$no_display"
    status=1
  fi
  rm -f "$log"
  if [ -n "$runtime_dir" ]; then
    rm -rf "$runtime_dir"
  fi
  return "$status"
}

# Runs a command on this display when there is a working one, else on a fresh virtual one.
run_on_a_display() {
  if display_works; then
    "$@"
  else
    run_on_virtual_display "$@"
  fi
}

# print_skipped_tests DIR: after a ctest run in DIR, one line naming each test that skipped itself
# and the reason it gave, from ctest's log; a "100 % tests passed" can hide them. A GoogleTest skip
# is logged as "...: Skipped" with the reason on the next line; a test that ctest counts as skipped
# by its exit status is logged as passed, so such a test says why in a line with "skipped: ".
print_skipped_tests() {
  local log="$1/Testing/Temporary/LastTest.log" line test="" reason_follows=0 skipped=()
  [ -f "$log" ] || return 0
  while IFS= read -r line; do
    if [ "$reason_follows" -eq 1 ]; then
      skipped+=("$test (${line:-no reason given})")
      reason_follows=0
    fi
    case "$line" in
      [0-9]*/[0-9]*" Test: "*) test=${line#* Test: } ;;
      "Command: "*) ;;
      *": Skipped") reason_follows=1 ;;
      *"skipped: "*) skipped+=("$test (${line#*skipped: })") ;;
    esac
  done <"$log"
  if [ ${#skipped[@]} -eq 0 ]; then
    echo "skipped in $1: none"
  else
    echo "skipped in $1: ${#skipped[@]}"
    printf '  %s\n' "${skipped[@]}"
  fi
}
