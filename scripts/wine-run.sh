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
loader=$(vrn_loader "${VRN_ARCH:-x64}")
out="$(mktemp)"
"$loader" "$@" </dev/null >"$out" 2>&1
rc=$?
cat "$out"
rm -f "$out"
exit $rc
