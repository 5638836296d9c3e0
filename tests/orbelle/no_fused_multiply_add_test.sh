#!/usr/bin/env bash
# no_fused_multiply_add_test.sh OBJDUMP FILE...
# Fails when the machine code of any FILE (an object, an archive or a program) holds a fused
# multiply-add, which rounds a product and a sum once where the viewer's arithmetic rounds each.
# The flags keep the compilers from contracting, and no kernel asks for one; this checks what was
# built, for every kernel the files hold, whether this CPU can run it or not. OBJDUMP is binutils'
# objdump for the files' architecture, or llvm-objdump; it reads the architecture from the files.
set -euo pipefail

[ $# -ge 2 ] || { echo "usage: no_fused_multiply_add_test.sh OBJDUMP FILE..." >&2; exit 2; }
objdump=$1
shift
command -v "$objdump" >/dev/null || { echo "FAIL no objdump '$objdump': install binutils"; exit 1; }

# fused_mnemonics ARCHITECTURE: an extended regular expression that matches the whole mnemonic of
# every fused multiply-add instruction of the architecture, as binutils' or LLVM's objdump names
# the architecture and the instruction.
fused_mnemonics() {
  case "$1" in
    i386* | x86_64) echo 'vfn?m(add|sub).*' ;;  # FMA3 and FMA4, and their AVX-512 forms
    aarch64*) echo 'fn?m(add|sub)|fml[as].*|bfml.*' ;;
    arm* | thumb*) echo 'vfn?m[as](\..*)?' ;;
    powerpc*) echo 'fn?m(add|sub)s?\.?|xsn?m(add|sub).*|xvn?m(add|sub).*|vmaddfp|vnmsubfp' ;;
    s390*) echo 'm[as][ed]br?|[vw]fn?m[as]([sdx]b)?' ;;
    riscv*) echo 'fn?m(add|sub)\..*|vfn?m(acc|add|sac|sub)\..*|vfwn?m(acc|sac)\..*' ;;
    *) return 1 ;;
  esac
}

failed=0
for file in "$@"; do
  [ -f "$file" ] || { echo "FAIL $file: no such file"; failed=1; continue; }
  architecture=$("$objdump" -f "$file" | sed -n 's/^architecture: \([^,]*\).*/\1/p' | head -n 1)
  if ! pattern=$(fused_mnemonics "$architecture"); then
    echo "FAIL $file: no list of fused multiply-add instructions for architecture '$architecture'"
    failed=1
    continue
  fi
  disassembly=$("$objdump" -d --no-show-raw-insn "$file")
  instructions=$(grep -c $'^ *[0-9a-f]*: *\t' <<<"$disassembly" || true)
  if [ "$instructions" -eq 0 ]; then
    echo "FAIL $file: objdump shows no instructions, so nothing was checked"
    failed=1
    continue
  fi
  # Each instruction line is "address:<tab>mnemonic operands" or "address:<tab>mnemonic<tab>operands".
  found=$(awk -F'\t' -v pattern="^($pattern)\$" '
    /^[0-9a-f]+ <.*>:$/ { function_name = $0 }
    NF >= 2 && $1 ~ /^ *[0-9a-f]+: *$/ {
      split($2, words, " ")
      if (words[1] ~ pattern) print "  " function_name " " $0
    }' <<<"$disassembly")
  if [ -n "$found" ]; then
    echo "FAIL $file ($architecture) holds fused multiply-adds:"
    echo "$found"
    failed=1
  else
    echo "ok   $file ($architecture): $instructions instructions, no fused multiply-add"
  fi
done
exit "$failed"
