#!/usr/bin/env bash
# own_display.sh [--depth BITS] [--window-manager openbox] [--server-option OPTION]... COMMAND [ARGUMENT...]
# Runs a command on a virtual X display of its own (1280x1024, 24 bits unless told), under a
# reparenting window manager if asked, and exits with the command's status, whatever stopping the
# display gives. Each --server-option is one more word for Xvfb's command line (+iglx, or
# -extension and then Composite). The one way the project starts a virtual display: scripts/run,
# scripts/test and scripts/bench run through it where there is no display, and the window tests
# to hold on displays other than the bare 24-bit one that scripts/test makes.
set -euo pipefail
usage() {
  echo "usage: own_display.sh [--depth BITS] [--window-manager openbox] [--server-option OPTION]... COMMAND..." >&2
  exit 2
}
depth=24
window_manager=""
server_options=()
while [ $# -gt 0 ]; do
  case "$1" in
    --depth) [ $# -ge 2 ] || break; depth=$2; shift 2 ;;
    --window-manager) [ $# -ge 2 ] || break; window_manager=$2; shift 2 ;;
    --server-option) [ $# -ge 2 ] || break; server_options+=("$2"); shift 2 ;;
    *) break ;;
  esac
done
case "${1:-}" in
  "" | --depth | --window-manager | --server-option) usage ;;
esac

say() { echo "own_display.sh: $*" >&2; }
needed=(Xvfb xdpyinfo xprop xev)
if [ -n "$window_manager" ]; then
  needed+=("$window_manager")
fi
for tool in "${needed[@]}"; do
  command -v "$tool" >/dev/null 2>&1 || { say "the virtual X display failed to start: $tool is not installed"; exit 1; }
done

work=$(mktemp -d)
server=""
manager=""
# Stops a child started here, if it still runs.
stop() {
  if [ -n "$1" ] && kill "$1" 2>/dev/null; then
    wait "$1" 2>/dev/null || true
  fi
}
cleanup() {
  set +e  # nothing here may change the status the script exits with: that is the command's
  stop "$manager"
  stop "$server"
  rm -rf "$work"
}
trap cleanup EXIT

# The server picks a free display number itself and writes it once it is ready: no race with
# other servers starting at the same time. Without -noreset it would reset whenever its last
# client leaves, and close the connection of a client that connected meanwhile: its next request
# dies of SIGPIPE.
Xvfb -displayfd 3 -noreset -screen 0 "1280x1024x$depth" -nolisten tcp "${server_options[@]}" \
  3>"$work/number" 2>"$work/server.log" &
server=$!
for _ in $(seq 100); do
  [ -s "$work/number" ] && break
  kill -0 "$server" 2>/dev/null || break
  sleep 0.1
done
if [ ! -s "$work/number" ]; then
  say "the virtual X display failed to start: $(tail -n 1 "$work/server.log")"
  exit 1
fi
DISPLAY=":$(tr -d '\n' <"$work/number")"
export DISPLAY
unset XAUTHORITY WAYLAND_DISPLAY
# Each check reads the tool's whole output first: grep -q would stop reading early, and the
# tool's broken pipe would fail the pipeline.
root_depth_is_right() {
  local info
  info=$(xdpyinfo 2>/dev/null) || return 1
  grep -q "depth of root window: *$depth planes" <<<"$info"
}
# Tried a few times, for the same refused connections as the window manager below.
for _ in 1 2 3 4 5; do
  root_depth_is_right && break
  sleep 0.5
done
if ! root_depth_is_right; then
  say "the display on $DISPLAY does not have depth $depth"
  exit 1
fi

# A window manager announces itself with _NET_SUPPORTING_WM_CHECK on the root once it runs.
manager_runs() {
  local property
  property=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null) || return 1
  grep -q 'window id' <<<"$property"
}

if [ -n "$window_manager" ]; then
  # A busy server's listening socket can refuse a connection for a moment (EAGAIN), and the
  # window manager then gives up at once; so it gets a few tries.
  for _ in 1 2 3 4 5; do
    # A home of its own keeps the user's settings of the window manager out of the tests.
    HOME=$work XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache "$window_manager" --sm-disable \
      >"$work/manager.log" 2>&1 &
    manager=$!
    for _ in $(seq 100); do
      manager_runs && break
      kill -0 "$manager" 2>/dev/null || break
      sleep 0.1
    done
    manager_runs && break
    stop "$manager"
    manager=""
    sleep 0.5
  done
  if ! manager_runs; then
    say "$window_manager did not start: $(tail -n 1 "$work/manager.log")"
    exit 1
  fi
  # The window manager's first client costs it most (its theme and fonts are loaded then), long
  # enough on a busy machine for a test's first program to time out: a throwaway client takes it.
  xev >/dev/null 2>&1 &
  first_client=$!
  for _ in $(seq 600); do
    clients=$(xprop -root _NET_CLIENT_LIST 2>/dev/null) || clients=""
    grep -q 'window id' <<<"$clients" && break
    sleep 0.1
  done
  stop "$first_client"
fi

# The command's status, not the clean-up's.
status=0
"$@" || status=$?
trap - EXIT
cleanup
exit "$status"
