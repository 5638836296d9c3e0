#!/usr/bin/env bash
# run_status_test.sh SCRIPTS_DIR BUILD_DIR
# With no display, scripts/run hands back the program's own status as soon as the program ends,
# window or not, and takes a screenshot of a window of any size, down to one pixel.
set -euo pipefail
scripts=$1
build=$2
work=$(mktemp -d)
shot="$build/screenshots/trivane.png"
kept="$work/kept-trivane.png"
# The 1x1 case writes where scripts/run keeps the user's own screenshot, which later checks
# compare frames with: put that one back afterwards.
finish() {
  if [ -e "$kept" ]; then
    mv -f "$kept" "$shot"
  else
    rm -f "$shot"
  fi
  rm -rf "$work"
}
trap finish EXIT
if [ -e "$shot" ]; then
  cp -p "$shot" "$kept"
fi
failures=0
cases=0

fail() {
  echo "FAIL $1"
  sed 's/^/    /' "$work/out"
  failures=$((failures + 1))
}

# run_without_display COMMAND...: runs it as a user without a desktop would, within a minute; sets
# status to its exit status.
run_without_display() {
  status=0
  (cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM BUILD_DIR="$build" \
    timeout --kill-after=5 60 "$@" >"$work/out" 2>&1) 2>/dev/null || status=$?
}

# The width and height in a PNG's header, as "WIDTHxHEIGHT".
png_size() {
  local bytes
  read -r -a bytes < <(od -An -tu1 -j16 -N8 "$1")
  echo "$(((bytes[0] << 24) | (bytes[1] << 16) | (bytes[2] << 8) | bytes[3]))x$(((bytes[4] << 24) | (bytes[5] << 16) | (bytes[6] << 8) | bytes[7]))"
}

# A platform that does not exist: Qt aborts before any window, and scripts/run must give the
# status the program itself gives, not one of its own after waiting for a window.
cases=$((cases + 1))
run_without_display "$build/orbelle/orbelle" -platform nonexistent
own=$status
run_without_display "$scripts/run" orbelle -platform nonexistent
if [ "$own" -eq 0 ] || [ "$own" -eq 124 ]; then
  fail "orbelle -platform nonexistent by itself: exit status $own, not a failure of its own"
elif [ "$status" -ne "$own" ]; then
  fail "scripts/run orbelle -platform nonexistent: exit status $status, the program's own is $own"
elif ! grep -q "exited with status $own before it showed a window" "$work/out"; then
  fail "scripts/run orbelle -platform nonexistent: no word that the program ended before a window"
else
  echo "ok   scripts/run orbelle -platform nonexistent: exit status $status, as the program's own"
fi

cases=$((cases + 1))
rm -f "$shot"
run_without_display "$scripts/run" trivane -geometry 1x1
if [ "$status" -ne 0 ]; then
  fail "scripts/run trivane -geometry 1x1: exit status $status"
elif [ ! -s "$shot" ]; then
  fail "scripts/run trivane -geometry 1x1: no screenshot at $shot"
elif [ "$(png_size "$shot")" != 1x1 ]; then
  fail "scripts/run trivane -geometry 1x1: a screenshot of $(png_size "$shot"), not 1x1"
else
  echo "ok   scripts/run trivane -geometry 1x1: exit status 0 and a screenshot of one pixel"
fi

echo "$((cases - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
