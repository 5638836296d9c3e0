# shellcheck shell=bash
# Shared by scripts/run, scripts/test, scripts/bench and scripts/package, by .ci/fresh_root (and
# through it .ci/run and .ci/cross) and .ci/package_check, and by the scripts' recovery test:
# install what is missing, build, and find a display. Sourced, not run: it sets no shell option of
# its own, and its functions report failure by their status, so they behave the same under the
# scripts' set -euo pipefail and in a caller's if.

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD_DIR=${BUILD_DIR:-"$ROOT/build"}
# A relative BUILD_DIR names a folder of the directory it was given in, which the steps below
# leave for the repository's root.
case "$BUILD_DIR" in
  /*) ;;
  *) BUILD_DIR="$PWD/$BUILD_DIR" ;;
esac

# shellcheck source-path=SCRIPTDIR source=packages.sh
source "$ROOT/scripts/packages.sh"

# How scripts/run, scripts/test and .ci/cross configure build/: warnings are errors in all, so that
# the order they run in cannot change whether a warning fails the build.
DEFAULT_CONFIGURE=(-DORBELLE_WARNINGS_AS_ERRORS=ON)
# What scripts/test adds: every test and the benchmark. A build/ that scripts/run configured first
# has neither, and is configured again with them.
TEST_CONFIGURE=(-DBUILD_TESTING=ON -DORBELLE_BENCHMARK=ON)
# A build/ that scripts/run configures first builds no tests and no benchmark, so that it needs
# neither GoogleTest nor Google Benchmark, which are the tests' packages.
RUN_FIRST_CONFIGURE=(-DBUILD_TESTING=OFF -DORBELLE_BENCHMARK=OFF)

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

# install_missing_packages PACKAGE...: installs those of PACKAGE... that are missing, and only them.
install_missing_packages() {
  local wanted=("$@") missing=()
  if ! command -v dpkg-query >/dev/null 2>&1 || ! command -v apt-get >/dev/null 2>&1; then
    say "no apt-get here; install these packages (Debian 12, 13 and testing names) by hand: ${wanted[*]}"
    return 1
  fi
  mapfile -t missing < <(missing_packages "${wanted[@]}" | awk '!seen[$0]++')
  if [ ${#missing[@]} -eq 0 ]; then
    return 0
  fi
  say "installing ${#missing[@]} packages with apt-get (the first run's take a few minutes): ${missing[*]}"
  if ! apt_get_as_root install -y -qq --no-install-recommends "${missing[@]}"; then
    say "apt-get could not install: ${missing[*]}"
    return 1
  fi
}

# build_dependencies [EXTRA PACKAGE...]: the relations of debian/control's Build-Depends, one line
# in its own syntax, with build-essential and the extra packages, but without debhelper-compat:
# debhelper serves only the Debian package's own build, and brings 26 more packages (autoconf,
# gettext, man-db, ...) that neither the scripts nor the tests use.
build_dependencies() {
  awk -v extra="$(IFS=,; echo "${BUILD_ESSENTIAL_PACKAGES[*]},$*")" '
    /^#/ { next }
    /^$/ { in_field = 0; next }
    /^[^ \t]/ { in_field = sub(/^Build-Depends:/, "") }
    in_field { field = field "," $0 }
    END {
      n = split(field "," extra, relations, ",")
      for (i = 1; i <= n; i++) {
        relation = relations[i]
        gsub(/^[ \t]+|[ \t]+$/, "", relation)
        if (relation != "" && relation !~ /^debhelper-compat([ \t(<:]|$)/) {
          line = line (line == "" ? "" : ", ") relation
        }
      }
      print line
    }' "$ROOT/debian/control"
}

# ensure_packages_for_profiles PROFILES [EXTRA PACKAGE...]: installs whatever build_dependencies
# names, under the comma-separated build PROFILES (none when empty), that is missing. The check
# reads only dpkg's database: it needs neither root nor the network when all is installed.
ensure_packages_for_profiles() {
  local profiles=$1
  shift
  local wanted profile_option=() unmet
  wanted=$(build_dependencies "$@") || return 1
  if [ -n "$profiles" ]; then profile_option=(-P "$profiles"); fi
  if ! command -v apt-get >/dev/null 2>&1; then
    say "no apt-get here; install what these relations name (Debian 12, 13 and testing names${profiles:+, build profiles $profiles}) by hand: $wanted"
    return 1
  fi
  # dpkg-checkbuilddeps comes with build-essential's dpkg-dev: without it something is missing.
  if command -v dpkg-checkbuilddeps >/dev/null 2>&1; then
    local checked
    if checked=$(dpkg-checkbuilddeps -d "$wanted" "${profile_option[@]}" "$ROOT/debian/control" 2>&1); then
      return 0
    fi
    unmet=$(sed -n 's/.*[Uu]nmet build dependencies: //p' <<<"$checked")
    [ -n "$unmet" ] || unmet="what dpkg-checkbuilddeps could not check ($checked)"
  else
    unmet="the build's packages (dpkg-dev, which tells which are missing, among them)"
  fi
  say "installing with apt-get (the first run's take a few minutes): $unmet"
  # apt-get satisfy reads the relations as apt-get build-dep reads debian/control, build profiles
  # and all.
  if ! apt_get_as_root satisfy -y -qq --no-install-recommends "${profile_option[@]}" "$wanted"; then
    say "apt-get could not install: $unmet"
    return 1
  fi
}

# as_root_command COMMAND...: runs COMMAND as root: itself when this is root, else through sudo.
as_root_command() {
  local to_root=()
  read -r -a to_root < <(root_prefix) || return 1
  "${to_root[@]}" "$@"
}

# root_prefix: the words that run a command as root here: none for root, else sudo; fails, saying
# so, where neither is there.
root_prefix() {
  if [ "$(id -u)" -eq 0 ]; then
    echo
  elif command -v sudo >/dev/null 2>&1; then
    echo sudo
  else
    say "not root, and no sudo to run as root"
    return 1
  fi
}

# apt_get_as_root ARGUMENT...: updates apt's lists, then runs apt-get ARGUMENT... as root, quietly.
# Another install (CI's stages, or the system's own updates) may hold apt's locks for a while.
# sudo's env_reset drops variables set before it, so the front end is set after it. An install
# that has begun is left to finish when the script is stopped: a dpkg killed half-way leaves the
# machine's packages half set up. So apt-get, and the sudo before it, run without
# run_supervised's marks.
APT_LOCK_WAIT=(-o DPkg::Lock::Timeout=600)
apt_get_as_root() {
  local to_root=() marks=() mark unmarked=(env)
  read -r -a to_root < <(root_prefix) || return 1
  mapfile -t marks < <(compgen -v ORBELLE_STARTED_BY_)
  for mark in "${marks[@]}"; do unmarked+=(-u "$mark"); done
  "${unmarked[@]}" "${to_root[@]}" apt-get "${APT_LOCK_WAIT[@]}" update -qq &&
    "${unmarked[@]}" "${to_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get "${APT_LOCK_WAIT[@]}" "$@" >/dev/null
}

# ensure_packages [EXTRA PACKAGE...]: installs whatever the build, the tests and the virtual display
# need (debian/control with no build profile), and the extra packages, that is missing.
ensure_packages() {
  ensure_packages_for_profiles "" "$@"
}

# The packages that only the configuration PRESET of CMakePresets.json needs, on one line, which
# scripts/test and scripts/bench read.
# ensure_build_dependencies: installs what dpkg-buildpackage needs to build debian/control's
# packages: Build-Depends under the build profiles of DEB_BUILD_PROFILES (nocheck, say), as
# dpkg-buildpackage takes them, and debhelper, which build_dependencies leaves out.
ensure_build_dependencies() {
  local profiles=${DEB_BUILD_PROFILES:-}
  ensure_packages_for_profiles "${profiles// /,}" "${PACKAGE_SCRIPT_PACKAGES[@]}"
}

packages_for_preset() {
  local packages=()
  case "$1" in *clang*) packages+=("${CLANG_PACKAGES[@]}") ;; esac
  case "$1" in qt6*) packages+=("${QT6_PACKAGES[@]}") ;; esac
  echo "${packages[*]}"
}

# project_configured DIR: whether a configure of DIR has finished. One that failed leaves a cache
# but no build file.
project_configured() {
  [ -f "$1/CMakeCache.txt" ] && { [ -f "$1/build.ninja" ] || [ -f "$1/Makefile" ]; }
}

# cache_differs DIR CONFIGURE ARGUMENT...: whether DIR's cache lacks one of the -DNAME=VALUE (or
# -DNAME:TYPE=VALUE) settings among the arguments, or holds another value for it.
cache_differs() {
  local dir=$1 argument variable
  shift
  for argument in "$@"; do
    case "$argument" in -D*=*) ;; *) continue ;; esac
    variable=${argument#-D}
    variable=${variable%%=*}
    awk -v name="${variable%%:*}:" -v value="${argument#*=}" '
      index($0, name) == 1 && substr($0, index($0, "=") + 1) == value { found = 1 }
      END { exit !found }' "$dir/CMakeCache.txt" || return 0
  done
  return 1
}

# configure_project DIR [CONFIGURE ARGUMENT...]: configures DIR unless a configure there has
# finished with the -D settings given. A configure that failed is done again.
configure_project() {
  local dir=$1
  shift
  if ! project_configured "$dir" || cache_differs "$dir" "$@"; then
    local generator=()
    if [ ! -f "$dir/CMakeCache.txt" ] && command -v ninja >/dev/null 2>&1; then
      generator=(-G Ninja)
    fi
    say "configuring $dir"
    (cd "$ROOT" && cmake -S "$ROOT" -B "$dir" "${generator[@]}" "$@" >/dev/null) || return 1
    say "building $dir"
  fi
}

build_jobs() { nproc 2>/dev/null || echo 2; }

# build_project DIR [CONFIGURE ARGUMENT...]: configures DIR as configure_project does, then
# builds all of it.
build_project() {
  configure_project "$@" || return 1
  cmake --build "$1" --parallel "$(build_jobs)"
}

# Builds all of build/, the tests and the benchmark with it, as scripts/test does.
build_default_project() {
  build_project "$BUILD_DIR" "${DEFAULT_CONFIGURE[@]}" "${TEST_CONFIGURE[@]}"
}

# build_default_targets JOBS TARGET...: builds only these targets of build/, with JOBS jobs. A
# build/ not yet configured is configured without the tests; one that is keeps what it has.
build_default_targets() {
  local jobs=$1 first=()
  shift
  project_configured "$BUILD_DIR" || first=("${RUN_FIRST_CONFIGURE[@]}")
  configure_project "$BUILD_DIR" "${DEFAULT_CONFIGURE[@]}" "${first[@]}" || return 1
  cmake --build "$BUILD_DIR" --parallel "$jobs" --target "$@"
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
# In a script that run_supervised started, its runtime directory is made in the folder that goes
# however the script stops.
run_on_virtual_display() {
  if ! command -v Xvfb >/dev/null 2>&1; then
    say "no X display (DISPLAY is '${DISPLAY:-}') and no Xvfb to make one: install the xvfb package"
    return 1
  fi
  local runtime_dir="" status=0
  if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    runtime_dir=$(mktemp -d -p "${ORBELLE_SCRATCH:-${TMPDIR:-/tmp}}") || return 1
  fi
  XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$runtime_dir} bash "$ROOT/scripts/own_display.sh" "$@" || status=$?
  if [ -n "$runtime_dir" ]; then
    rm -rf "$runtime_dir"
  fi
  return "$status"
}

# How long what a stopped script started gets to clean up after TERM before it gets KILL: more than
# own_display.sh takes to stop a server that hangs.
STOP_GRACE_SECONDS=8

# marked_processes MARK: the ids of the processes whose environment holds MARK=1. It reaches
# whatever a script started, through any fork, orphan or new session, but what cleared its
# environment (sudo's env_reset; sudo itself is marked and passes a TERM on).
marked_processes() {
  local file
  # grep fails for each process that ends while it reads.
  { grep -l -s -z -x -F "$1=1" /proc/[0-9]*/environ 2>/dev/null || true; } | while IFS= read -r file; do
    file=${file#/proc/}
    echo "${file%/environ}"
  done
}

# end_marked_processes MARK [SECONDS]: TERM to each process marked with MARK, the ones that appear
# meanwhile too, and KILL to those still there after SECONDS (STOP_GRACE_SECONDS unless told).
end_marked_processes() {
  local mark=$1 grace=${2:-$STOP_GRACE_SECONDS} pid tries pids=()
  local -A termed=()
  for ((tries = 0; tries < grace * 10; tries++)); do
    mapfile -t pids < <(marked_processes "$mark")
    [ ${#pids[@]} -gt 0 ] || return 0
    for pid in "${pids[@]}"; do
      if [ -z "${termed[$pid]:-}" ]; then
        kill -TERM "$pid" 2>/dev/null || true
        termed[$pid]=1
      fi
    done
    sleep 0.1
  done
  for ((tries = 0; tries < 50; tries++)); do
    mapfile -t pids < <(marked_processes "$mark")
    [ ${#pids[@]} -gt 0 ] || return 0
    kill -KILL "${pids[@]}" 2>/dev/null || true
    sleep 0.1
  done
  say "could not end the processes ${pids[*]}"
}

# run_supervised SCRIPT [ARGUMENT...]: at the top of a script, after this file is sourced, with the
# script's own absolute path. The script then runs again as a child, with a mark in its environment
# and a folder of its own in ORBELLE_SCRATCH, and this shell waits for it and exits with its
# status. A TERM, INT or HUP to this shell ends every marked process, which the scripts' traps
# clean up on, and removes the folder; so does the child's end, for whatever it left running. In
# the child it returns at once. The child gets INT back, which a shell ignores for what it starts
# in the background, so that Ctrl-C reaches it as before.
run_supervised() {
  local script=$1
  shift
  if [ "${ORBELLE_SUPERVISOR:-}" = "$PPID" ]; then
    return 0
  fi
  local mark="ORBELLE_STARTED_BY_$$_${SRANDOM:-$RANDOM}" scratch child status=0
  scratch=$(mktemp -d) || exit 1
  trap 'end_marked_processes "$mark"; rm -rf "$scratch"; exit 143' TERM
  trap 'end_marked_processes "$mark"; rm -rf "$scratch"; exit 130' INT
  trap 'end_marked_processes "$mark"; rm -rf "$scratch"; exit 129' HUP
  env --default-signal=INT,QUIT "$mark=1" ORBELLE_SUPERVISOR=$$ ORBELLE_SCRATCH="$scratch" \
    bash "$script" "$@" <&0 &
  child=$!
  wait "$child" || status=$?
  trap - TERM INT HUP
  end_marked_processes "$mark"
  rm -rf "$scratch"
  exit "$status"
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
  /usr/bin/python3 "$ROOT/scripts/skipped_tests.py" "$1" "$1/$CTEST_JUNIT"
}
