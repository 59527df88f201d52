#!/usr/bin/env bash
# The required registrations of cmake/Areas.cmake on a scratch test folder: configured
# with the host's cmake and Ninja (no compiler, no Wine; a minimal Debian has no make),
# each planted fault must fail the configure step naming the file, and the folder as
# registered must pass.
#   registration_check.sh <source folder>
set -euo pipefail
src=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# A test folder with one area file and one registered test program.
make_folder() {
  rm -rf "$work/t"
  mkdir -p "$work/t"
  cat >"$work/t/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.20)
project(registration NONE)
include($src/cmake/Areas.cmake)
vrn_areas(AREAS ui)
vrn_require_registered()
CMAKE
  echo 'add_custom_target(ui_tests SOURCES ui_tests.cpp)' >"$work/t/ui.cmake"
  : >"$work/t/ui_tests.cpp"
}

# expect <pass|fail> <what> [text the failure must name]
expect() {
  local want=$1 what=$2 names=${3:-} out rc=0
  out=$(cmake -G Ninja -S "$work/t" -B "$work/t/build" 2>&1) || rc=$?
  if [ "$want" = pass ] && [ $rc -ne 0 ]; then
    echo "FAIL: $what: the configure step failed:"; echo "$out"; failures=$((failures + 1))
  elif [ "$want" = fail ] && { [ $rc -eq 0 ] || ! grep -qF -- "$names" <<<"$out"; }; then
    echo "FAIL: $what: the configure step did not fail naming \"$names\":"; echo "$out"
    failures=$((failures + 1))
  else
    echo "ok: $what"
  fi
}

make_folder
expect pass "the folder as registered"

make_folder
: >"$work/t/ui_extra_tests.cpp"
expect fail "a test source in no program" "ui_extra_tests.cpp is not registered"

make_folder
: >"$work/t/ui_tests.rc"
expect fail "a resource script in no program" "ui_tests.rc is not registered"

make_folder
: >"$work/t/ui_extra_tests.cpp"
echo 'vrn_unbuilt(ui_extra_tests.cpp)' >>"$work/t/ui.cmake"
expect pass "a source this configuration leaves out on purpose"

make_folder
echo 'add_custom_target(log_tests SOURCES ui_tests.cpp)' >"$work/t/log.cmake"
expect fail "an area file not in the list" "log.cmake is not registered"

make_folder
rm "$work/t/ui.cmake"
expect fail "a listed area file that is missing" "ui.cmake is missing"

[ $failures -eq 0 ]
