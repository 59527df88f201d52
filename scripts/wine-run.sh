#!/usr/bin/env bash
# Runs one Windows program under Wine for ctest: usage wine-run.sh PROGRAM.exe [ARGS...]
# Needs WINEPREFIX; VRN_ARCH (x86 or x64) picks the loader.
# Wine's helper processes inherit every open descriptor, which keeps ctest's
# output pipe open; so the program's output goes to a file that is printed after.
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
export WINEDEBUG="${WINEDEBUG:--all}" WINEDLLOVERRIDES="mscoree,mshtml="
"$here/wine-prefix.sh" 9>&- || exit 99
# A persistent server spares every test the server start-up.
/usr/lib/wine/wineserver -p60 </dev/null >/dev/null 2>&1 9>&-
loader=/usr/lib/wine/wine64
[ "${VRN_ARCH:-x64}" = "x86" ] && loader=/usr/lib/wine/wine
out="$(mktemp)"
"$loader" "$@" </dev/null >"$out" 2>&1
rc=$?
cat "$out"
rm -f "$out"
exit $rc
