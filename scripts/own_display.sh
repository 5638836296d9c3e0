#!/usr/bin/env bash
# own_display.sh [--depth BITS] [--window-manager openbox] [--server-option OPTION]... COMMAND [ARGUMENT...]
# Runs a command on a virtual X display of its own (1280x1024, 24 bits unless told), under a
# reparenting window manager if asked, and exits with the command's status, whatever stopping the
# display gives. Each --server-option is one more word for Xvfb's command line (+iglx, or
# -extension and then Composite). The one way the project starts a virtual display: scripts/run,
# scripts/test and scripts/bench run through it where there is no display, and the window tests
# to hold on displays other than the bare 24-bit one that scripts/test makes.
# Only clients with the display's cookie, which the command gets in XAUTHORITY, can connect, and
# there is no TCP port. A TERM, INT or HUP ends the command with all it started, the window manager
# and the server; a SIGKILL of this script ends them too, and its folder goes.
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

# shellcheck source-path=SCRIPTDIR source=common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
say() { echo "own_display.sh: $*" >&2; }
needed=(Xvfb xauth mcookie setpriv setsid xdpyinfo xprop xev)
if [ -n "$window_manager" ]; then
  needed+=("$window_manager")
fi
for tool in "${needed[@]}"; do
  command -v "$tool" >/dev/null 2>&1 || { say "the virtual X display failed to start: $tool is not installed"; exit 1; }
done

# The cookie, the server's log and the window manager's home: readable by this user alone (mktemp -d
# makes it 0700).
work=$(mktemp -d)
# Marks the command and all it starts, which a stop ends together.
command_mark="OWN_DISPLAY_COMMAND_OF_$$_${SRANDOM:-$RANDOM}"
# A watcher outside this script's session and process tree ends the command and removes the folder
# once no process holds the other end of its pipe and this script is gone, even when it is killed
# with SIGKILL. The pipe's end tells at once; the script's own id is asked too, since bash may close
# a process substitution's descriptor of its own accord once it has reaped the substitution, and
# the folder holds the cookie that the command's clients still read. It ignores the signals that a
# stop sends to everything that this script started, and ends by itself.
exec {guard}> >(exec setsid -f bash -c "trap '' INT TERM HUP; while read -r _; do :; done
  while kill -0 \"\$4\" 2>/dev/null; do sleep 0.2; done
  source \"\$1\"; end_marked_processes \"\$2\" 3; rm -rf -- \"\$3\"" \
  own_display_watcher "$ROOT/scripts/common.sh" "$command_mark" "$work" "$$" >/dev/null 2>&1)
server=""
manager=""
command_pid=""
# process_runs PID: whether PID is there and not a zombie that waits for this script to reap it.
process_runs() {
  local stat
  { read -r stat <"/proc/$1/stat"; } 2>/dev/null || return 1
  stat=${stat##*) }
  [ "${stat%% *}" != Z ]
}
any_runs() {
  local pid
  for pid in "$@"; do
    process_runs "$pid" && return 0
  done
  return 1
}
# stop PID...: TERM to each child started here that still runs; KILL to those still there after
# STOP_SECONDS, so that one that hangs (a stopped server, a command that ignores TERM) cannot hold
# up the stop.
STOP_SECONDS=3
stop() {
  local pids=() pid tries
  for pid in "$@"; do
    if [ -n "$pid" ] && process_runs "$pid"; then pids+=("$pid"); fi
  done
  [ ${#pids[@]} -gt 0 ] || return 0
  kill -TERM "${pids[@]}" 2>/dev/null || true
  for ((tries = 0; tries < STOP_SECONDS * 10; tries++)); do
    any_runs "${pids[@]}" || break
    sleep 0.1
  done
  kill -KILL "${pids[@]}" 2>/dev/null || true
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
}
cleanup() {
  set +e  # nothing here may change the status the script exits with: that is the command's
  if [ -n "$command_pid" ]; then
    end_marked_processes "$command_mark" "$STOP_SECONDS"
    wait "$command_pid" 2>/dev/null
  fi
  stop "$manager" "$server"
  rm -rf "$work"
  exec {guard}>&-
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
trap 'exit 129' HUP

# Only clients that hold this cookie get in: the server's sockets are open to every user (its
# abstract one cannot have an owner). The cookie is in the file before the server starts, which
# reads every cookie in it whatever display each names, under a host name that no client looks
# for; the entry for the display's own number, which clients look for, takes its place once the
# number is known. xauth reads the cookie on its standard input: on its command line every user
# could read it.
cookie=$(mcookie)
export XAUTHORITY="$work/Xauthority"
: >"$XAUTHORITY"  # made here, where xauth would first complain that it is not there
echo "add own_display_starting/unix:0 MIT-MAGIC-COOKIE-1 $cookie" | xauth -q -f "$XAUTHORITY" source -

# The server picks a free display number itself and writes it once it is ready: no race with
# other servers starting at the same time. Without -noreset it would reset whenever its last
# client leaves, and close the connection of a client that connected meanwhile: its next request
# dies of SIGPIPE. It keeps its abstract socket: without one there, any user could bind that name,
# which clients try first, and take their cookie. It dies with this script, however that ends.
setpriv --pdeathsig KILL Xvfb -displayfd 3 -noreset -auth "$XAUTHORITY" -screen 0 "1280x1024x$depth" \
  -nolisten tcp "${server_options[@]}" 3>"$work/number" 2>"$work/server.log" {guard}>&- &
server=$!
for _ in $(seq 100); do
  [ -s "$work/number" ] && break
  process_runs "$server" || break
  sleep 0.1
done
if [ ! -s "$work/number" ]; then
  say "the virtual X display failed to start: $(tail -n 1 "$work/server.log")"
  exit 1
fi
DISPLAY=":$(tr -d '\n' <"$work/number")"
export DISPLAY
printf '%s\n' "add $DISPLAY MIT-MAGIC-COOKIE-1 $cookie" "remove own_display_starting/unix:0" |
  xauth -q -f "$XAUTHORITY" source -
unset WAYLAND_DISPLAY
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
    HOME=$work XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache \
      setpriv --pdeathsig KILL "$window_manager" --sm-disable >"$work/manager.log" 2>&1 {guard}>&- &
    manager=$!
    for _ in $(seq 100); do
      manager_runs && break
      process_runs "$manager" || break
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
  setpriv --pdeathsig KILL xev >/dev/null 2>&1 {guard}>&- &
  first_client=$!
  for _ in $(seq 600); do
    clients=$(xprop -root _NET_CLIENT_LIST 2>/dev/null) || clients=""
    grep -q 'window id' <<<"$clients" && break
    sleep 0.1
  done
  stop "$first_client"
fi

# The command's status, not the clean-up's. It runs in the background, with this script's own
# standard input, so that a stop reaches the traps above at once and not only when it ends; it
# gets TERM should this script die without them. Whatever it leaves running is ended with it.
status=0
setpriv --pdeathsig TERM env "$command_mark=1" "$@" <&0 {guard}>&- &
command_pid=$!
wait "$command_pid" || status=$?
trap - EXIT
cleanup
exit "$status"
