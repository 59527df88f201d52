#!/usr/bin/env bash
# Runs the no-D: test program in a Wine prefix of its own, with that prefix's drive D:
# taken away for the run and put back after, and Wine's error output kept in a file the
# program reads: the event log's lines (err:eventlog) and the traced SetErrorMode calls.
#   creation_nodrive.sh <prefix> <test program.exe>
# Needs VRN_ARCH (x86 or x64) and DISPLAY; runs in the test's working folder.
set -uo pipefail
prefix=$1 exe=$2
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/../../scripts/lib.sh"
: "${DISPLAY:?}"
vrn_wine_env "$prefix"
vrn_wine_prepare || exit 99
loader=$(vrn_loader "${VRN_ARCH:-x64}")

# Only SetErrorMode is traced; every other call runs untraced.
"$loader" reg add 'HKCU\Software\Wine\Debug' /v RelayInclude /t REG_SZ /d 'KERNEL32.SetErrorMode' /f \
  >/dev/null 2>&1

link="$prefix/dosdevices/d:"
target=$(readlink "$link" || true)
restore() { [ -n "$target" ] && ln -sfn "$target" "$link"; }
trap restore EXIT
rm -f "$link"

capture="$PWD/nodrive-wine.txt"
out="$PWD/nodrive-out.txt"
rm -f "$capture"
# As in wine-run.sh: Wine's helper processes keep inherited descriptors open, so the
# program's output goes to files that are printed after.
VRN_NODRIVE_CAPTURE="$capture" WINEDEBUG="-all,+relay,err+eventlog" "$loader" "$exe" </dev/null >"$out" 2>"$capture"
rc=$?
cat "$out"
exit $rc
