#!/usr/bin/env bash
# display_access_test.sh SCRIPTS_DIR
# The virtual display of own_display.sh lets in only its owner: another user is refused on each of
# its sockets, cannot read its cookie, cannot take over the name its clients try first, and finds
# no TCP port; the command's own client connects. Needs root, to be that other user (nobody).
set -euo pipefail
scripts=$1
if [ "$(id -u)" -ne 0 ]; then
  echo "display_access_test: skipped: needs root, to connect to the display as another user"
  exit 77
fi
if ! id nobody >/dev/null 2>&1; then
  echo "display_access_test: skipped: this machine has no user nobody to connect as"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"  # nobody runs the probe from here

# probe.py SOCKET: connects to the X server at SOCKET (a path, or @name for an abstract socket),
# sends the connection setup without a cookie and prints what the server said: "accepted",
# "refused: REASON", "asks for more", or "no connection: ERROR". With --bind it tries instead to
# listen on SOCKET, as a server would, and prints "bound" or "in use".
cat >"$work/probe.py" <<'PY'
import socket
import struct
import sys

bind = sys.argv[1] == "--bind"
name = sys.argv[-1]
address = "\0" + name[1:] if name.startswith("@") else name
family = socket.AF_INET if name.startswith("tcp:") else socket.AF_UNIX
if family == socket.AF_INET:
    address = ("127.0.0.1", int(name[4:]))
connection = socket.socket(family, socket.SOCK_STREAM)
connection.settimeout(10)
if bind:
    try:
        connection.bind(address)
        print("bound")
    except OSError:
        print("in use")
    sys.exit(0)
try:
    connection.connect(address)
    # Little-endian, protocol 11.0, no authorization name or data.
    connection.sendall(struct.pack("<BxHHHHxx", ord("l"), 11, 0, 0, 0))
    reply = connection.recv(8)
    while len(reply) < 8:
        more = connection.recv(8 - len(reply))
        if not more:
            break
        reply += more
except OSError as error:
    print(f"no connection: {error.strerror or error}")
    sys.exit(0)
if not reply:
    print("no connection: closed without a reply")
elif reply[0] == 1:
    print("accepted")
elif reply[0] == 0:
    reason = connection.recv(reply[1])
    print("refused: " + reason.decode(errors="replace").strip())
else:
    print("asks for more")
PY

# What runs on the display, as its owner: each line is NAME: OUTCOME.
cat >"$work/on_display.sh" <<'SH'
#!/usr/bin/env bash
set -u
work=$1
number=${DISPLAY#:}
as_nobody() { setpriv --reuid=nobody --regid=nogroup --clear-groups "$@"; }
own=$(xdpyinfo 2>&1 | head -n 1)
echo "own client: $own"
echo "other user's xdpyinfo: $(as_nobody env DISPLAY="$DISPLAY" XAUTHORITY="$XAUTHORITY" xdpyinfo 2>&1 | head -n 1)"
echo "other user's setup on the socket file: $(as_nobody /usr/bin/python3 "$work/probe.py" "/tmp/.X11-unix/X$number")"
echo "other user's setup on the abstract socket: $(as_nobody /usr/bin/python3 "$work/probe.py" "@/tmp/.X11-unix/X$number")"
echo "other user's server on the abstract name: $(as_nobody /usr/bin/python3 "$work/probe.py" --bind "@/tmp/.X11-unix/X$number")"
echo "setup on TCP, port $((6000 + number)): $(/usr/bin/python3 "$work/probe.py" "tcp:$((6000 + number))")"
if as_nobody cat "$XAUTHORITY" >/dev/null 2>&1; then
  echo "other user reads the cookie: yes"
else
  echo "other user reads the cookie: no"
fi
SH

status=0
bash "$scripts/own_display.sh" bash "$work/on_display.sh" "$work" >"$work/out" 2>&1 || status=$?
failures=0
cases=0
# expect NAME PATTERN: the line that begins with NAME goes on, after its colon, with a match of
# PATTERN (an extended regular expression).
expect() {
  local line
  cases=$((cases + 1))
  line=$(grep -F "$1" "$work/out" | head -n 1) || line=""
  if [ -n "$line" ] && grep -q -E -- "^$1[^:]*: ($2)" <<<"$line"; then
    echo "ok   $line"
  else
    echo "FAIL $1: expected '$2', got '${line#*: }'"
    failures=$((failures + 1))
  fi
}
if [ "$status" -ne 0 ]; then
  echo "FAIL own_display.sh exited with status $status:"
  sed 's/^/    /' "$work/out"
  failures=$((failures + 1))
fi
expect "own client" "name of display: +:[0-9]+"
expect "other user's xdpyinfo" "Authorization required|.*unable to open display"
expect "other user's setup on the socket file" "refused: .*(Authorization required|no authorization)|no connection"
expect "other user's setup on the abstract socket" "refused: .*(Authorization required|no authorization)|no connection"
expect "other user's server on the abstract name" "in use"
expect "setup on TCP" "no connection"
expect "other user reads the cookie" "no"
echo "$((cases - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
