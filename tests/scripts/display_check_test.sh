#!/usr/bin/env bash
# display_check_test.sh SCRIPTS_DIR BUILD_DIR
# On a display that accepts the connection and never answers, scripts/run gives up on it within
# seconds, says so in one line, and goes on to a virtual display: no hang.
set -euo pipefail
scripts=$1
build=$2
work=$(mktemp -d)
server=""
finish() {
  if [ -n "$server" ]; then kill "$server" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap finish EXIT

# The server listens on the abstract socket that X clients on Linux try first, so that no file
# is made in /tmp/.X11-unix; it takes every connection and reads nothing.
cat >"$work/mute_server.py" <<'PY'
import socket
import sys
import time

for number in range(150, 400):
    listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    try:
        listener.bind(f"\0/tmp/.X11-unix/X{number}")
    except OSError:
        continue
    listener.listen(16)
    print(number, flush=True)
    held = []
    while True:
        held.append(listener.accept()[0])
sys.exit(1)
PY
/usr/bin/python3 "$work/mute_server.py" >"$work/number" &
server=$!
for _ in $(seq 50); do
  [ -s "$work/number" ] && break
  sleep 0.1
done
[ -s "$work/number" ] || { echo "FAIL the mute server did not start"; exit 1; }
display=":$(cat "$work/number")"

# What the program does by itself without a display, and what scripts/run gives on the mute one.
status=0
(cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \
  timeout 60 "$build/orbelle/orbelle" -platform nonexistent >/dev/null 2>&1) 2>/dev/null || status=$?
own=$status
started=$SECONDS
status=0
(cd "$work" && env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY="$display" BUILD_DIR="$build" \
  timeout --kill-after=5 60 "$scripts/run" orbelle -platform nonexistent >"$work/out" 2>&1) 2>/dev/null || status=$?
took=$((SECONDS - started))
if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
  echo "FAIL scripts/run on a display that never answers: still waiting after 60 s"
  exit 1
elif ! grep -q "the display $display did not answer within" "$work/out"; then
  echo "FAIL scripts/run on a display that never answers: no line saying so in:"
  sed 's/^/    /' "$work/out"
  exit 1
elif [ "$status" -ne "$own" ]; then
  echo "FAIL scripts/run on a display that never answers: exit status $status, the program's own is $own"
  sed 's/^/    /' "$work/out"
  exit 1
fi
echo "ok   scripts/run on a display that never answers: gave up on it, said so and ended in $took s: $(grep "did not answer" "$work/out")"
