#!/usr/bin/env bash
# skipped_tests_test.sh SCRIPTS_DIR
# print_skipped_tests names each test that skipped itself, with the reason it gave, from ctest's
# JUnit report: a GoogleTest skip with its reason on the next line, a test that ctest counts as
# skipped with a "skipped: " line, a <skipped message=...> element; and says so when none skipped.
set -euo pipefail
scripts=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
cases=0

# report NAME CASES...: a JUnit report in $work/NAME/Testing/ctest-junit.xml of the <testcase>
# elements CASES.
report() {
  local name=$1
  shift
  mkdir -p "$work/$name/Testing"
  {
    echo '<?xml version="1.0" encoding="UTF-8"?>'
    echo "<testsuite name=\"$name\" tests=\"$#\">"
    printf '%s\n' "$@"
    echo '</testsuite>'
  } >"$work/$name/Testing/ctest-junit.xml"
}

# expect NAME EXPECTED: print_skipped_tests on the report NAME prints EXPECTED exactly.
expect() {
  local name=$1 expected=$2 got
  cases=$((cases + 1))
  # shellcheck source=scripts/common.sh
  got=$(source "$scripts/common.sh" && print_skipped_tests "$work/$name" 2>&1) || got="exit status $?: $got"
  if [ "$got" = "$expected" ]; then
    echo "ok   $name: $(head -n 1 <<<"$got")"
  else
    echo "FAIL $name: expected"
    while IFS= read -r line; do echo "    $line"; done <<<"$expected"
    echo "  got"
    while IFS= read -r line; do echo "    $line"; done <<<"$got"
    failures=$((failures + 1))
  fi
}

passed='<testcase name="Passes" status="run"><system-out>[       OK ] Suite.Passes (0 ms)</system-out></testcase>'

report googletest "$passed" \
  '<testcase name="NeedsGlx" status="run"><system-out>[ RUN      ] Suite.NeedsGlx
tests/windows/window_test.cpp:40: Skipped
this display has no GLX
[  SKIPPED ] Suite.NeedsGlx (1 ms)</system-out></testcase>'
expect googletest "skipped in $work/googletest: 1
  NeedsGlx (this display has no GLX)"

report googletest-without-reason \
  '<testcase name="Bare" status="run"><system-out>tests/a_test.cpp:9: Skipped

[  SKIPPED ] Suite.Bare (0 ms)</system-out></testcase>'
expect googletest-without-reason "skipped in $work/googletest-without-reason: 1
  Bare (no reason given)"

report exit-status "$passed" \
  '<testcase name="ShellScriptsPassShellcheck" status="notrun"><skipped/><system-out>shellcheck_test: skipped: /src is not a git checkout</system-out></testcase>'
expect exit-status "skipped in $work/exit-status: 1
  ShellScriptsPassShellcheck (/src is not a git checkout)"

report element \
  '<testcase name="Marked" status="notrun"><skipped message="Disabled by the report"/><system-out></system-out></testcase>' \
  '<testcase name="MarkedBare" status="notrun"><skipped/></testcase>'
expect element "skipped in $work/element: 2
  Marked (Disabled by the report)
  MarkedBare (no reason given)"

report none "$passed" \
  '<testcase name="AlsoPasses" status="run"><system-out>all fine; nothing Skipped here</system-out></testcase>'
expect none "skipped in $work/none: none"

# No report, as before any ctest run: nothing to say.
cases=$((cases + 1))
mkdir "$work/no-report"
# shellcheck source=scripts/common.sh
if got=$(source "$scripts/common.sh" && print_skipped_tests "$work/no-report" 2>&1) && [ -z "$got" ]; then
  echo "ok   no report: nothing printed"
else
  echo "FAIL no report: printed '$got'"
  failures=$((failures + 1))
fi

echo "$((cases - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
