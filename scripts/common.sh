# shellcheck shell=bash
# Shared by scripts/run, scripts/test and scripts/bench: install what is missing, build, and find a
# display. Sourced, not run: it sets no shell option of its own, and its functions report failure by
# their status, so they behave the same under the scripts' set -euo pipefail and in a caller's if.

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD_DIR=${BUILD_DIR:-"$ROOT/build"}

# Debian 12, 13 and testing packages the build, the tests and the virtual display need. They are
# installed without recommends, so each one is named here.
REQUIRED_PACKAGES=(
  cmake ninja-build g++ binutils
  qtbase5-dev libqt5opengl5-dev libglu1-mesa-dev libgl1-mesa-dri libx11-dev libxdamage-dev
  libgtest-dev libbenchmark-dev
  xvfb x11-utils fonts-dejavu-core openbox
  python3 shellcheck
)
# What scripts/package needs besides them, before it reads the rest from debian/control:
# dpkg-buildpackage, debhelper, and the compilers dpkg-buildpackage takes for granted.
PACKAGE_BUILD_PACKAGES=(dpkg-dev debhelper build-essential)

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
    say "no apt-get here; install these packages (Debian 12, 13 and testing names) by hand: ${wanted[*]}"
    return 1
  fi
  mapfile -t missing < <(missing_packages "${wanted[@]}" | awk '!seen[$0]++')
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
  say "installing ${#missing[@]} packages with apt-get (the first run's take a few minutes): ${missing[*]}"
  # sudo's env_reset drops variables set before it, so the front end is set after it. Another
  # install (CI's stages, or the system's own updates) may hold apt's locks for a while.
  local wait_for_lock=(-o DPkg::Lock::Timeout=600)
  if ! "${sudo[@]}" apt-get "${wait_for_lock[@]}" update -qq ||
    ! "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get "${wait_for_lock[@]}" install -y -qq \
      --no-install-recommends "${missing[@]}" >/dev/null; then
    say "apt-get could not install: ${missing[*]}"
    return 1
  fi
}

# ensure_build_dependencies: installs what dpkg-buildpackage needs to build debian/control's
# packages (its build profiles, nocheck say, taken from DEB_BUILD_PROFILES as it takes them).
ensure_build_dependencies() {
  ensure_packages "${PACKAGE_BUILD_PACKAGES[@]}" || return 1
  local unmet names=()
  # "dpkg-checkbuilddeps: error: Unmet build dependencies: cmake (>= 3.25) a | b ...", "unmet" on
  # Debian 13: the names, without versions and architectures, and the first of each choice.
  unmet=$(cd "$ROOT" && dpkg-checkbuilddeps 2>&1 >/dev/null) && return 0
  case "${unmet,,}" in
    *"unmet build dependencies: "*) ;;
    *) say "dpkg-checkbuilddeps failed: $unmet"; return 1 ;;
  esac
  mapfile -t names < <(sed -e 's/.*unmet build dependencies: //I' -e 's/([^)]*)//g' -e 's/\[[^]]*\]//g' \
    -e 's/<[^>]*>//g' <<<"${unmet%%$'\n'*}" |
    awk '{ for (i = 1; i <= NF; i++) { if ($i == "|") { i++; continue } sub(/:.*/, "", $i); print $i } }')
  ensure_packages "${names[@]}"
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

# configure_project DIR [CONFIGURE ARGUMENT...]: configures DIR unless a configure there has
# finished. A configure that failed leaves a cache but no build file, and is done again.
configure_project() {
  local dir=$1
  shift
  if [ ! -f "$dir/CMakeCache.txt" ] || { [ ! -f "$dir/build.ninja" ] && [ ! -f "$dir/Makefile" ]; }; then
    local generator=()
    if [ ! -f "$dir/CMakeCache.txt" ] && command -v ninja >/dev/null 2>&1; then
      generator=(-G Ninja)
    fi
    say "configuring $dir"
    (cd "$ROOT" && cmake -S "$ROOT" -B "$dir" "${generator[@]}" "$@" >/dev/null) || return 1
    say "building $dir"
  fi
}

# build_project DIR [CONFIGURE ARGUMENT...]: configures DIR as configure_project does, then
# builds it.
build_project() {
  configure_project "$@" || return 1
  cmake --build "$1" --parallel "$(nproc 2>/dev/null || echo 2)"
}

# Builds build/ the one way scripts/run and scripts/test configure it.
build_default_project() {
  build_project "$BUILD_DIR" "${DEFAULT_CONFIGURE[@]}"
}

# Whether DISPLAY names a display that answers. A server that accepts the connection and never
# answers would hold xdpyinfo for ever: it gets a few seconds, then this says so and gives up.
DISPLAY_CHECK_SECONDS=5
display_works() {
  [ -n "${DISPLAY:-}" ] || return 1
  local status=0
  timeout --kill-after=1 "$DISPLAY_CHECK_SECONDS" xdpyinfo >/dev/null 2>&1 || status=$?
  if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
    say "the display $DISPLAY did not answer within $DISPLAY_CHECK_SECONDS s; using a virtual one"
  fi
  [ "$status" -eq 0 ]
}

# Runs a command on a fresh virtual X display (scripts/own_display.sh) and passes its exit status on.
run_on_virtual_display() {
  if ! command -v Xvfb >/dev/null 2>&1; then
    say "no X display (DISPLAY is '${DISPLAY:-}') and no Xvfb to make one: install the xvfb package"
    return 1
  fi
  local runtime_dir="" status=0
  if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    runtime_dir=$(mktemp -d)
  fi
  XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$runtime_dir} bash "$ROOT/scripts/own_display.sh" "$@" || status=$?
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

# Where scripts/test and .ci/cross have ctest write its JUnit report, in the build folder.
CTEST_JUNIT=Testing/ctest-junit.xml

# print_skipped_tests DIR: after a ctest run in DIR with --output-junit DIR/$CTEST_JUNIT, one line
# naming each test that skipped itself and the reason it gave; a "100 % tests passed" can hide them.
# A GoogleTest skip prints "...: Skipped" with the reason on the next line; a test that ctest counts
# as skipped by its exit status says why in a line with "skipped: ".
print_skipped_tests() {
  [ -f "$1/$CTEST_JUNIT" ] || return 0
  /usr/bin/python3 - "$1" "$1/$CTEST_JUNIT" <<'EOF'
import sys
import xml.etree.ElementTree as ElementTree

folder, report = sys.argv[1:]
skipped = []
for case in ElementTree.parse(report).getroot().iter("testcase"):
    lines = (case.findtext("system-out") or "").splitlines()
    reason = None
    for i, line in enumerate(lines):
        if line.endswith(": Skipped"):
            reason = lines[i + 1] if i + 1 < len(lines) and lines[i + 1] else "no reason given"
            break
        if "skipped: " in line:
            reason = line.split("skipped: ", 1)[1]
            break
    marked = case.find("skipped")
    if reason is None and marked is not None:
        reason = marked.get("message") or "no reason given"
    if reason is not None:
        skipped.append(f"{case.get('name')} ({reason})")
if skipped:
    print(f"skipped in {folder}: {len(skipped)}")
    print("".join(f"  {test}\n" for test in skipped), end="")
else:
    print(f"skipped in {folder}: none")
EOF
}
