#!/usr/bin/env bash
# no_display_test.sh SCRIPTS_DIR BUILD_DIR
# With no display and no usable Xvfb, scripts/run and scripts/test must stop at once with a
# message that names what is missing: no hang, no core dump.
set -euo pipefail
scripts=$1
build=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# A PATH with every command of this machine except Xvfb, which makes the virtual display.
mkdir "$work/bin"
for dir in /usr/local/sbin /usr/local/bin /usr/sbin /usr/bin /sbin /bin; do
  [ -d "$dir" ] || continue
  for command in "$dir"/*; do
    # An empty folder gives its pattern back unexpanded.
    [ -e "$command" ] || continue
    name=$(basename "$command")
    case "$name" in Xvfb) continue ;; esac
    [ -e "$work/bin/$name" ] || ln -s "$command" "$work/bin/$name"
  done
done
# The same PATH, with an Xvfb that cannot start.
mkdir "$work/broken"
cp -a "$work/bin/." "$work/broken/"
cat >"$work/broken/Xvfb" <<'EOF'
#!/bin/sh
echo "Xvfb: cannot open the display socket" >&2
exit 1
EOF
chmod +x "$work/broken/Xvfb"

# expect NAME PATH_DIR PATTERN COMMAND...: the command fails within a minute, by itself,
# and its messages match PATTERN.
expect() {
  local name=$1 path=$2 pattern=$3
  shift 3
  local status=0
  (cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY PATH="$path" BUILD_DIR="$build" \
    timeout --kill-after=5 60 "$@" >"$work/out" 2>&1) || status=$?
  if [ "$status" -eq 0 ] || [ "$status" -eq 124 ] || [ "$status" -ge 128 ]; then
    echo "FAIL $name: exit status $status (0 is no error, 124 a hang, 128 and above a signal)"
    failures=$((failures + 1))
  elif ! grep -q -i -E "$pattern" "$work/out"; then
    echo "FAIL $name: no message matching '$pattern' in:"
    sed 's/^/    /' "$work/out"
    failures=$((failures + 1))
  elif compgen -G "$work/core*" >/dev/null; then
    echo "FAIL $name: left a core dump"
    failures=$((failures + 1))
  else
    echo "ok   $name: $(grep -i -E "$pattern" "$work/out" | head -n 1)"
  fi
}

expect "scripts/run without Xvfb" "$work/bin" "no X display.*xvfb" "$scripts/run" orbelle
expect "scripts/test without Xvfb" "$work/bin" "no X display.*xvfb" "$scripts/test"
expect "scripts/run with a broken Xvfb" "$work/broken" "virtual X display failed" "$scripts/run" trivane
expect "scripts/test with a broken Xvfb" "$work/broken" "virtual X display failed" "$scripts/test"

passed=$((4 - failures))
echo "$passed passed, $failures failed"
[ "$failures" -eq 0 ]
