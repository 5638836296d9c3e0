#!/usr/bin/env bash
# debian_mirror_test.sh SOURCE_DIR
# .ci/debian_mirror.sh finds each kind of Debian machine's own release and mirror from what apt
# read in its Release files, whatever its sources call the release, and accepts an expired Release
# on that line alone. apt-get indextargets, apt's download helper and gpgv are fakes that answer
# from the case.
set -euo pipefail
source_dir=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
passed=0
failed=0
mkdir "$scratch/bin"

# The fake apt-get prints the indextargets lines in targets, one "URI|SUITE|CODENAME|LABEL|ORIGIN"
# each, as the real one does with the format debian_mirror.sh asks for.
cat >"$scratch/bin/apt-get" <<EOF
#!/bin/sh
[ "\$1" = indextargets ] || exit 1
cat "$scratch/targets"
EOF
# The fake download helper serves releases/SUITE, and fails for a suite it has none of.
cat >"$scratch/bin/apt-helper" <<EOF
#!/bin/sh
suite=\$(echo "\$2" | sed 's|.*/dists/||; s|/InRelease\$||')
[ -f "$scratch/releases/\$suite" ] && cp "$scratch/releases/\$suite" "\$3"
EOF
# The fake gpgv passes a Release through unless it says it is forged.
cat >"$scratch/bin/gpgv" <<'EOF'
#!/bin/sh
while [ $# -gt 1 ]; do
  case "$1" in --output) out=$2; shift 2 ;; *) shift ;; esac
done
! grep -q forged "$1" && cp "$1" "$out"
EOF
chmod +x "$scratch/bin/"*

mirror=http://mirror.invalid/debian/
security_mirror=http://mirror.invalid/debian-security/
vendor="http://vendor.invalid/apt/|stable|stable|Vendor|Vendor"
declare -A targets_of=(
  [bookworm]="$mirror|bookworm|bookworm|Debian|Debian
$mirror|bookworm-updates|bookworm-updates|Debian|Debian
$security_mirror|bookworm-security|bookworm-security|Debian-Security|Debian
$vendor"
  [forky]="$mirror|forky|forky|Debian|Debian
$security_mirror|forky-security|forky-security|Debian-Security|Debian"
  [testing]="$mirror|testing|forky|Debian|Debian
$security_mirror|testing-security|forky-security|Debian-Security|Debian
$vendor"
  [unstable]="$mirror|unstable|sid|Debian|Debian"
)
declare -A os_release_of=([versioned]='VERSION_ID="12"
VERSION_CODENAME=bookworm' [unversioned]='VERSION_CODENAME=forky')

# run_case OS_RELEASE TARGETS FUNCTION [ARGUMENT...]: the function's output, and its status in $status.
run_case() {
  printf '%s\n' "$1" >"$scratch/os-release"
  printf '%s\n' "$2" >"$scratch/targets"
  shift 2
  status=0
  # shellcheck source=.ci/debian_mirror.sh
  output=$(source "$source_dir/.ci/debian_mirror.sh" && PATH="$scratch/bin:$PATH" DEBIAN_OS_RELEASE="$scratch/os-release" \
    DEBIAN_APT_HELPER="$scratch/bin/apt-helper" "$@" 2>"$scratch/err") || status=$?
}

verdict() {
  if [ "$1" = "$2" ] && [ "$status" -eq 0 ]; then
    echo "ok   $3"
    passed=$((passed + 1))
  else
    echo "FAIL $3: status $status, got:"
    printf '%s\n' "$2" "$(cat "$scratch/err")" | sed 's/^/    /'
    echo "  expected:"
    printf '%s\n' "$1" | sed 's/^/    /'
    failed=$((failed + 1))
  fi
}

# The machines: os-release, apt's sources, the release debian_host_release must name, and the
# security suite the mirror of that machine serves testing's updates from.
cases=(
  "Debian 12, its vendor's source beside Debian's|versioned|bookworm|bookworm|yes"
  "testing, its sources say forky|unversioned|forky|forky|yes"
  "testing, its sources say testing|unversioned|testing|testing|yes"
  "unstable, which has no security archive|unversioned|unstable|unstable|no"
)
mkdir "$scratch/releases"
for case in "${cases[@]}"; do
  IFS='|' read -r name os targets expected has_security <<<"$case"
  run_case "${os_release_of[$os]}" "${targets_of[$targets]}" debian_host_release
  verdict "$expected" "$output" "$name: the host's release is $expected"
  lines="deb $mirror testing main
deb $mirror testing-updates main"
  if [ "$has_security" = yes ]; then lines+="
deb $security_mirror testing-security main"; fi
  run_case "${os_release_of[$os]}" "${targets_of[$targets]}" debian_mirror_sources testing
  verdict "$lines" "$output" "$name: testing's sources come from its own mirror"
done

# Release files: one expired, one not yet, one expired but forged, one with no date at all.
printf 'Codename: forky\nValid-Until: Fri, 06 Nov 2020 08:08:01 UTC\n' >"$scratch/releases/testing"
printf 'Codename: forky-updates\nValid-Until: Fri, 06 Nov 2099 08:08:01 UTC\n' >"$scratch/releases/testing-updates"
printf 'Codename: forky-security\nValid-Until: Fri, 06 Nov 2020 08:08:01 UTC\nforged\n' >"$scratch/releases/testing-security"
printf 'Codename: trixie\n' >"$scratch/releases/trixie"
run_case "${os_release_of[unversioned]}" "${targets_of[testing]}" debian_mirror_sources testing
verdict "deb [check-valid-until=no] $mirror testing main
deb $mirror testing-updates main
deb $security_mirror testing-security main" "$output" \
  "an expired Release is accepted on its own line alone, and only when Debian's keys sign it"
run_case "${os_release_of[versioned]}" "${targets_of[bookworm]}" debian_mirror_sources trixie
verdict "deb $mirror trixie main
deb $mirror trixie-updates main
deb $security_mirror trixie-security main" "$output" "a Release with no Valid-Until, or none to fetch, is checked as apt always does"

# Machines with no mirror of their own: the vendor's source alone, and sources apt has read no
# Release file of (no Codename) yet.
for targets in "$vendor" "$mirror|bookworm|||"; do
  run_case "${os_release_of[versioned]}" "$targets" debian_host_release
  if [ "$status" -ne 0 ] && grep -q "no Debian mirror" "$scratch/err"; then
    echo "ok   no Debian mirror found in: $targets"
    passed=$((passed + 1))
  else
    echo "FAIL a mirror found in: $targets: status $status, '$output'"
    failed=$((failed + 1))
  fi
done

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
