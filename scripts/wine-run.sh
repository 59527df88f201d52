#!/usr/bin/env bash
# Runs one Windows program under Wine for ctest: usage wine-run.sh PROGRAM.exe [ARGS...]
# Needs WINEPREFIX; VRN_ARCH (x86 or x64) picks the loader.
# Wine's helper processes inherit every open descriptor, which keeps ctest's
# output pipe open; so the program's output goes to a file that is printed after.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
# A WINEDEBUG of the caller's stays (WINEDEBUG=err+all shows Wine's errors); without a
# WINEPREFIX the prefix cannot be made (exit 99).
vrn_wine_env "${WINEPREFIX:-}" "${WINEDEBUG:-}"
vrn_wine_prepare || exit 99
# VRN_TEST_LOADER: a stand-in for Wine's loader (tests/unit/wine_run_check.sh).
loader=${VRN_TEST_LOADER:-$(vrn_loader "${VRN_ARCH:-x64}")}
out="$(mktemp)"
# The test programs note their exit code there once their own exit is complete
# (tests/unit/main.cpp).
mark="$(mktemp)"
export VRN_EXIT_MARK="Z:${mark//\//\\}"
"$loader" "$@" </dev/null >"$out" 2>&1
rc=$?
cat "$out"
# Killed (SIGKILL) after the program had ended: Wine's server gives a host process that
# is slow to leave (under qemu on a busy machine) a moment, then kills it, and the exit
# code is lost. The program's own code stands then; the event is told and, when
# VRN_KILLED_LOG names a file, noted there for scripts/test.sh's summary.
code=$(sed -n 's/^exit=//p' "$mark")
if [ $rc -eq 137 ] && [ -n "$code" ]; then
  echo "wine-run: $(basename "$1") ended with exit code $code; its host process was then killed by Wine's server"
  [ -n "${VRN_KILLED_LOG:-}" ] && echo "$(basename "$1") (exit code $code)" >>"$VRN_KILLED_LOG"
  rc=$code
fi
rm -f "$out" "$mark"
exit $rc
