#!/usr/bin/env bash
# scripts_recovery_test.sh SCRIPTS_DIR
# The scripts' shared steps must not make a user clean up after them: a configure that failed is
# done again on the next run, a relative BUILD_DIR is built where it was given, and the apt front
# end reaches apt-get through sudo, whose env_reset drops what is set before it.
set -euo pipefail
scripts=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAIL $1"
  failures=$((failures + 1))
}

# A project whose configure fails while a file named "fail" is beside it.
mkdir "$work/project"
cat >"$work/project/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.25)
project(recovery NONE)
if(EXISTS "${CMAKE_SOURCE_DIR}/fail")
  message(FATAL_ERROR "planted configure failure")
endif()
# What the last configure set CHOICE to, and one line for each configure.
option(CHOICE "a setting the scripts pass" OFF)
file(WRITE "${CMAKE_BINARY_DIR}/choice" "${CHOICE}")
file(APPEND "${CMAKE_BINARY_DIR}/configures" "configured\n")
add_custom_target(mark ALL COMMAND "${CMAKE_COMMAND}" -E touch "${CMAKE_BINARY_DIR}/built")
EOF
touch "$work/project/fail"
# build_project DIR [CONFIGURE ARGUMENT...]: the shared step, run against the small project.
build_project_here() {
  # shellcheck source=scripts/common.sh
  (source "$scripts/common.sh" && ROOT="$work/project" && build_project "$@") >"$work/out" 2>&1
}
if build_project_here "$work/build"; then
  fail "a failing configure: build_project reported success"
else
  rm "$work/project/fail"
  if ! build_project_here "$work/build"; then
    fail "a configure that failed once is not done again:"
    sed 's/^/    /' "$work/out"
  elif [ ! -e "$work/build/built" ]; then
    fail "the build after the redone configure built nothing"
  else
    echo "ok   a configure that failed is done again on the next run"
  fi
fi

# A relative BUILD_DIR names a folder of the directory it was given in, though the configure runs in
# the repository's root.
mkdir "$work/elsewhere"
build_relative_build_dir() {
  local BUILD_DIR=relative
  cd "$work/elsewhere" || return 1
  # shellcheck source=scripts/common.sh
  source "$scripts/common.sh" && ROOT="$work/project" && build_project "$BUILD_DIR"
}
if ! (build_relative_build_dir) >"$work/out" 2>&1; then
  fail "a build with the relative BUILD_DIR 'relative' failed:"
  sed 's/^/    /' "$work/out"
elif [ ! -e "$work/elsewhere/relative/built" ]; then
  fail "the relative BUILD_DIR 'relative' did not build in $work/elsewhere/relative$(
    [ -e "$work/project/relative/built" ] && echo ", but in the project's root")"
else
  echo "ok   a relative BUILD_DIR builds in the directory it was given in"
fi

# A tree configured with one setting (scripts/run's, without the tests) is configured again when
# the next run asks for another (scripts/test's), and not again when it asks for the same.
configures() { wc -l <"$work/choice-build/configures"; }
if ! build_project_here "$work/choice-build" -DCHOICE=OFF || ! build_project_here "$work/choice-build" -DCHOICE=ON; then
  fail "build_project with a setting failed:"
  sed 's/^/    /' "$work/out"
elif [ "$(cat "$work/choice-build/choice")" != ON ]; then
  fail "a tree configured with CHOICE=OFF kept '$(cat "$work/choice-build/choice")' when ON was asked for"
elif ! build_project_here "$work/choice-build" -DCHOICE=ON || [ "$(configures)" -ne 2 ]; then
  fail "a tree with CHOICE=ON asked for the same: $(configures) configures in all, not 2"
else
  echo "ok   a tree is configured again for another setting, and only then"
fi

# This machine, where the tests run, has every package: the check finds so in dpkg's database
# alone, under each set of build profiles that the scripts use, and never reaches apt-get.
mkdir "$work/installed"
cat >"$work/installed/apt-get" <<'EOF'
#!/bin/sh
echo "apt-get $*" >>"$(dirname "$0")/called"
exit 1
EOF
chmod +x "$work/installed/apt-get"
reached_apt=()
for profile_set in "" nocheck nocheck,pkg.orbelle.run; do
  # shellcheck source=scripts/common.sh
  if ! (source "$scripts/common.sh" && PATH="$work/installed:$PATH" ensure_packages_for_profiles "$profile_set") \
    >"$work/out" 2>&1 || [ -e "$work/installed/called" ]; then
    reached_apt+=("'$profile_set': $(cat "$work/out" "$work/installed/called" 2>/dev/null)")
    rm -f "$work/installed/called"
  fi
done
if [ ${#reached_apt[@]} -gt 0 ]; then
  fail "with every package installed, the check went to apt-get under the build profiles $(printf '%s; ' "${reached_apt[@]}")"
else
  echo "ok   with every package installed, the check under each build profile needs no apt-get"
fi

# A machine where the user is not root, every package is missing, and sudo resets the environment.
mkdir "$work/bin"
cat >"$work/bin/id" <<'EOF'
#!/bin/sh
if [ "$1" = -u ]; then echo 1000; else exec /usr/bin/id "$@"; fi
EOF
cat >"$work/bin/dpkg-query" <<'EOF'
#!/bin/sh
exit 1
EOF
cat >"$work/bin/dpkg-checkbuilddeps" <<'EOF'
#!/bin/sh
echo "dpkg-checkbuilddeps: error: Unmet build dependencies: cmake" >&2
exit 1
EOF
cat >"$work/bin/sudo" <<'EOF'
#!/bin/sh
exec env -i PATH="$PATH" "$@"
EOF
# The fake apt-get writes the front end that install saw beside itself.
cat >"$work/bin/apt-get" <<'EOF'
#!/bin/sh
case " $* " in *" install "* | *" satisfy "*) echo "${DEBIAN_FRONTEND:-unset}" >"$(dirname "$0")/front-end" ;; esac
exit 0
EOF
chmod +x "$work/bin/"*
no_extra_packages=()
# shellcheck source=scripts/common.sh
if ! (source "$scripts/common.sh" && PATH="$work/bin:$PATH" ensure_packages "${no_extra_packages[@]}") >"$work/out" 2>&1; then
  fail "ensure_packages with a working apt-get failed:"
  sed 's/^/    /' "$work/out"
elif [ "$(cat "$work/bin/front-end" 2>/dev/null)" != noninteractive ]; then
  fail "apt-get's install ran through sudo with DEBIAN_FRONTEND '$(cat "$work/bin/front-end" 2>/dev/null)', not 'noninteractive'"
else
  echo "ok   apt-get's install gets DEBIAN_FRONTEND=noninteractive through sudo"
fi

passed=$((5 - failures))
echo "$passed passed, $failures failed"
[ "$failures" -eq 0 ]
