# Shared by scripts/run and scripts/test: install what is missing, build, and find a display.
# Sourced, not run.

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD_DIR=${BUILD_DIR:-"$ROOT/build"}

# Debian 12 packages the build, the tests and the virtual display need.
REQUIRED_PACKAGES=(
  cmake ninja-build g++ pkg-config
  qtbase5-dev libqt5opengl5-dev libglu1-mesa-dev libgl1-mesa-dri libx11-dev
  libgtest-dev googletest libbenchmark-dev
  xvfb xauth x11-utils fonts-dejavu-core
)

say() { printf '%s: %s\n' "$(basename "$0")" "$*" >&2; }

missing_packages() {
  local package
  for package in "$@"; do
    dpkg-query -W -f='${Status}\n' "$package" 2>/dev/null | grep -q '^install ok installed$' || printf '%s\n' "$package"
  done
}

# ensure_packages [EXTRA PACKAGE...]: installs whatever of the required and extra packages is missing.
ensure_packages() {
  local wanted=("${REQUIRED_PACKAGES[@]}" "$@") missing
  if ! command -v dpkg-query >/dev/null 2>&1 || ! command -v apt-get >/dev/null 2>&1; then
    say "no apt-get here; install these packages (Debian 12 names) by hand: ${wanted[*]}"
    return 1
  fi
  missing=$(missing_packages "${wanted[@]}" | tr '\n' ' ')
  [ -z "$missing" ] && return 0

  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
      say "missing packages and no sudo to install them: $missing"
      return 1
    fi
    sudo=(sudo)
  fi
  say "installing: $missing"
  "${sudo[@]}" apt-get update -qq &&
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends $missing >/dev/null ||
    { say "apt-get could not install: $missing"; return 1; }
}

# Packages that only some build configurations need.
packages_for_preset() {
  case "$1" in *clang*) echo clang libclang-rt-14-dev ;; esac
  case "$1" in qt6*) echo qt6-base-dev ;; esac
}

# build_project DIR [CONFIGURE ARGUMENT...]: configures DIR once, then builds it.
build_project() {
  local dir=$1
  shift
  local generator=()
  command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
  if [ ! -f "$dir/CMakeCache.txt" ]; then
    (cd "$ROOT" && cmake -S "$ROOT" -B "$dir" "${generator[@]}" "$@" >/dev/null) || return 1
  fi
  cmake --build "$dir" --parallel "$(nproc 2>/dev/null || echo 2)"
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
  # status, so the command first tries the display and leaves a mark when it cannot.
  local no_display="$log.no-display"
  xvfb-run --auto-servernum --error-file="$log" --server-args="-screen 0 1280x1024x24 -nolisten tcp" \
    bash -c 'xdpyinfo >/dev/null 2>&1 || { : >"$0"; exit 1; }; exec "$@"' "$no_display" "$@"
  local status=$?
  if [ -e "$no_display" ]; then
    say "the virtual X display failed to start: $(head -n 1 "$log")"
    rm -f "$no_display"
    status=1
  fi
  rm -f "$log"
  [ -n "$runtime_dir" ] && rm -rf "$runtime_dir"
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
