#!/usr/bin/env bash
# stop_test.sh SOURCE_DIR
# A stop of a script stops all it started. Each case starts a script with a mark in its environment
# and TMPDIR in a folder of its own, waits until it has got as far as a virtual display (or a
# stage), stops it, and then finds no marked process and nothing in that folder. The scripts run
# against a small project of their own (BUILD_DIR), whose test and programs only say that they run
# and wait.
set -euo pipefail
source_dir=$1
scripts="$source_dir/scripts"
work=$(mktemp -d)
mark="ORBELLE_STOP_TEST_$$_${SRANDOM:-$RANDOM}"
# marked: the processes of the cases, one id a line.
marked() {
  local file
  # grep fails for each process that ends while it reads.
  { grep -l -s -z -x -F "$mark=1" /proc/[0-9]*/environ 2>/dev/null || true; } | while IFS= read -r file; do
    file=${file#/proc/}
    echo "${file%/environ}"
  done
}
# What a failed case left, which must not fail the next ones.
kill_marked() {
  local pids
  mapfile -t pids < <(marked)
  if [ ${#pids[@]} -gt 0 ]; then kill -KILL "${pids[@]}" 2>/dev/null || true; fi
}
finish() {
  kill_marked
  rm -rf "$work"
}
trap finish EXIT
failures=0
cases=0

# The small project: its one test and its programs write the display's number to $READY and wait.
mkdir -p "$work/project" "$work/build/tools" "$work/build/trivane"
cat >"$work/hold.sh" <<'SH'
#!/usr/bin/env bash
echo "${DISPLAY:-none}" >"$READY.part"
mv "$READY.part" "$READY"
sleep 300 &
wait
SH
chmod +x "$work/hold.sh"
cat >"$work/project/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(hold NONE)
enable_testing()
add_test(NAME hold COMMAND "$work/hold.sh")
# The targets that scripts/run builds.
add_custom_target(trivane)
add_custom_target(winshot)
CMAKE
# With the settings the scripts configure with, so that they find nothing to configure again.
cmake -S "$work/project" -B "$work/build" -DORBELLE_WARNINGS_AS_ERRORS=ON -DBUILD_TESTING=ON \
  -DORBELLE_BENCHMARK=ON >"$work/configure.log" 2>&1 || { cat "$work/configure.log"; exit 1; }
cp "$work/hold.sh" "$work/build/tools/winshot"
cp "$work/hold.sh" "$work/build/trivane/trivane"
# .ci/cross's first step asks dpkg-checkbuilddeps whether its packages are there: this one holds
# instead.
mkdir "$work/bin"
cp "$work/hold.sh" "$work/bin/dpkg-checkbuilddeps"

# process_runs PID: whether PID is there and not a zombie.
process_runs() {
  local stat
  { read -r stat <"/proc/$1/stat"; } 2>/dev/null || return 1
  stat=${stat##*) }
  [ "${stat%% *}" != Z ]
}

# stop_case NAME SIGNAL COMMAND...: starts COMMAND, waits for it to reach its display or stage,
# sends SIGNAL to it and checks what is left once it has ended.
stop_case() {
  local name=$1 signal=$2 pid tries display left line
  shift 2
  cases=$((cases + 1))
  rm -rf "$work/tmp" "$work/ready" "$work/ready.installed"
  mkdir "$work/tmp"
  # A shell ignores INT for what it starts in the background: it gets INT back, as from a terminal.
  # No display, so that the scripts make their own.
  env -u DISPLAY -u WAYLAND_DISPLAY -u XAUTHORITY --default-signal=INT "$mark=1" TMPDIR="$work/tmp" \
    READY="$work/ready" BUILD_DIR="$work/build" "$@" </dev/null >"$work/out" 2>&1 &
  pid=$!
  disown "$pid"  # no word from this shell when it is killed: the checks below say what matters
  for ((tries = 0; tries < 600; tries++)); do
    [ -e "$work/ready" ] && break
    process_runs "$pid" || break
    sleep 0.1
  done
  if [ ! -e "$work/ready" ]; then
    echo "FAIL $name: never got as far as its display:"
    sed 's/^/    /' "$work/out"
    failures=$((failures + 1))
    kill_marked
    return
  fi
  display=$(cat "$work/ready")
  kill "-$signal" "$pid"
  for ((tries = 0; tries < 600; tries++)); do
    process_runs "$pid" || break
    sleep 0.1
  done
  if process_runs "$pid"; then
    echo "FAIL $name: still running a minute after SIG$signal"
    failures=$((failures + 1))
    kill_marked
    return
  fi
  # What ends as its starter goes (a watcher, a server killed with its starter) gets a few seconds.
  for ((tries = 0; tries < 100; tries++)); do
    [ -z "$(marked)" ] && [ -z "$(ls -A "$work/tmp")" ] && break
    sleep 0.1
  done
  left=$(marked | while read -r pid; do
    echo "$pid $(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null)"
  done)
  if [ -n "$left" ]; then
    echo "FAIL $name: left running after SIG$signal:"
    while IFS= read -r line; do echo "    $line"; done <<<"$left"
    failures=$((failures + 1))
    kill_marked
  elif [ -n "$(ls -A "$work/tmp")" ]; then
    echo "FAIL $name: left in TMPDIR after SIG$signal: $(ls -A "$work/tmp")"
    failures=$((failures + 1))
  else
    echo "ok   $name: SIG$signal on the display $display left no process and no temporary file"
  fi
}

# A command that ignores TERM and a server that is stopped hold nothing up.
cat >"$work/stubborn.sh" <<'SH'
#!/usr/bin/env bash
trap '' TERM
# The server is own_display.sh's other child.
for stat in /proc/[0-9]*/stat; do
  { read -r fields <"$stat"; } 2>/dev/null || continue
  case "$fields" in
    *" (Xvfb) "*)
      fields=${fields##*) }
      fields=${fields#* }
      if [ "${fields%% *}" = "$PPID" ]; then
        stat=${stat#/proc/}
        kill -STOP "${stat%/stat}"
      fi
      ;;
  esac
done
exec "$READY_COMMAND"
SH
chmod +x "$work/stubborn.sh"

stop_case "own_display.sh" TERM bash "$scripts/own_display.sh" "$work/hold.sh"
stop_case "own_display.sh" INT bash "$scripts/own_display.sh" "$work/hold.sh"
stop_case "own_display.sh" KILL bash "$scripts/own_display.sh" "$work/hold.sh"
stop_case "own_display.sh under openbox" KILL bash "$scripts/own_display.sh" --window-manager openbox "$work/hold.sh"
stop_case "own_display.sh with a command that ignores TERM and a stopped server" TERM \
  env READY_COMMAND="$work/hold.sh" bash "$scripts/own_display.sh" "$work/stubborn.sh"
stop_case "scripts/test" TERM "$scripts/test"
stop_case "scripts/test" INT "$scripts/test"
stop_case "scripts/run" TERM "$scripts/run" trivane
stop_case "scripts/run" INT "$scripts/run" trivane
stop_case ".ci/cross" TERM env PATH="$work/bin:$PATH" "$source_dir/.ci/cross"

# An install that has begun goes on to its end: a dpkg killed half-way leaves the machine's packages
# half set up. Here every package is missing, and apt-get holds for a second and then finishes.
mkdir "$work/apt"
cat >"$work/apt/dpkg-checkbuilddeps" <<'SH'
#!/bin/sh
echo "dpkg-checkbuilddeps: error: Unmet build dependencies: cmake" >&2
exit 1
SH
cat >"$work/apt/sudo" <<'SH'
#!/bin/sh
exec "$@"
SH
cat >"$work/apt/apt-get" <<'SH'
#!/bin/sh
echo none >"$READY"
sleep 1
touch "$READY.installed"
SH
chmod +x "$work/apt/"*
stop_case "scripts/run during apt-get" TERM env PATH="$work/apt:$PATH" "$scripts/run" trivane
cases=$((cases + 1))
if [ -e "$work/ready.installed" ]; then
  echo "ok   scripts/run stopped during apt-get: apt-get went on to its end"
else
  echo "FAIL scripts/run stopped during apt-get: apt-get was stopped with it"
  failures=$((failures + 1))
fi

# .ci/run's stages: one that cleans up on TERM, scripts/run on its display, and one that only waits.
cat >"$work/stages.sh" <<'SH'
#!/usr/bin/env bash
set -euo pipefail
source_dir=$1
cd "$source_dir"
# shellcheck source=/dev/null
source .ci/stages
start_stage cleaner bash -c 'trap "rm -rf \"\$TMPDIR/cleaner\"; exit 143" TERM; mkdir "$TMPDIR/cleaner"; sleep 300 & wait'
start_stage run scripts/run trivane
start_stage --plain sleeper sleep 300
wait_for_stages
SH
stop_case ".ci/run's stages" TERM bash "$work/stages.sh" "$source_dir"
stop_case ".ci/run's stages" INT bash "$work/stages.sh" "$source_dir"

echo "$((cases - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
