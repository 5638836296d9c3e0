#!/usr/bin/env bash
# Usage: shellcheck_test.sh SOURCE_DIR. Runs shellcheck, with every check on, over each shell
# script of SOURCE_DIR that git tracks or would track (untracked and not ignored). A script is a
# file named *.sh or one whose first line runs sh, bash or dash, so a new script is checked without
# being listed here. Exits 77, which ctest reports as skipped, when SOURCE_DIR is not a git checkout.
set -euo pipefail

source_dir=$1

if ! command -v git >/dev/null 2>&1 || ! git -C "$source_dir" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  echo "shellcheck_test: skipped: $source_dir is not a git checkout (or there is no git), so its scripts cannot be listed"
  exit 77
fi

is_shell_script() {
  local path=$1
  [[ $path == *.sh ]] || head -n 1 -- "$path" | grep -qE '^#!.*[/ ](ba|da)?sh([[:space:]]|$)'
}

cd "$source_dir"
scripts=()
while IFS= read -r -d '' path; do
  if [ -f "$path" ] && is_shell_script "$path"; then
    scripts+=("$path")
  fi
done < <(git ls-files -z --cached --others --exclude-standard)

if [ "${#scripts[@]}" -eq 0 ]; then
  echo "shellcheck_test: git lists no shell scripts in $source_dir" >&2
  exit 1
fi
echo "shellcheck_test: checking ${scripts[*]}"
# SCRIPTDIR: a script's "source" of a file beside it is followed from the script's own folder.
shellcheck --external-sources --source-path=SCRIPTDIR -- "${scripts[@]}"
