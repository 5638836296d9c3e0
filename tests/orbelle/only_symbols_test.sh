#!/usr/bin/env bash
# only_symbols_test.sh NM OBJECT SYMBOL...
# Fails unless the only symbols OBJECT defines for the linker are the named ones, and none is weak.
# A file compiled for wider instructions than the build's baseline must keep all else to itself:
# an inline or template function it emitted as a weak symbol could be the copy that the linker
# keeps for every caller, and then a CPU without those instructions would crash in it.
set -euo pipefail

[ $# -ge 3 ] || { echo "usage: only_symbols_test.sh NM OBJECT SYMBOL..." >&2; exit 2; }
nm=$1
object=$2
shift 2
expected=$(printf '%s\n' "$@" | sort)

# "address type name" for each symbol with external linkage that the object defines, but the
# two-instruction thunks that 32-bit x86 position-independent code reads its address with: GCC
# emits them in every such object, and they hold no vector instruction.
defined=$("$nm" --defined-only --extern-only --demangle "$object" | grep -v ' __x86\.get_pc_thunk\.' || true)
actual=$(awk '{ $1 = ""; $2 = ""; sub(/^  /, ""); print }' <<<"$defined" | sort)
weak=$(awk '$2 ~ /^[VvWwu]$/' <<<"$defined")

failed=0
if [ "$actual" != "$expected" ]; then
  echo "FAIL $object defines other symbols than it may:"
  comm -13 <(echo "$expected") <(echo "$actual") | sed 's/^/  unexpected: /'
  comm -23 <(echo "$expected") <(echo "$actual") | sed 's/^/  missing: /'
  failed=1
fi
if [ -n "$weak" ]; then
  echo "FAIL $object defines weak symbols:"
  echo "$weak"
  failed=1
fi
[ "$failed" -eq 0 ] && echo "ok   $object defines only: $(echo "$expected" | paste -sd ' ')"
exit "$failed"
