#!/usr/bin/env bash
# scripts/wine-run.sh when Wine's server kills the host process of a program (SIGKILL):
# after the program has ended, its own exit code stands and the kill is told and noted;
# a program killed before it noted the end of its exit stays a failure. The first case
# runs a real test program under Wine, whose loader is killed once it has returned.
#   wine_run_check.sh <source folder> <a test program of the build>   (WINEPREFIX, VRN_ARCH set)
set -euo pipefail
src=$1 exe=$2
source "$src/scripts/lib.sh"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
printf '#!/usr/bin/env bash\n"%s" "$@"\nkill -9 $$\n' "$(vrn_loader "${VRN_ARCH:-x64}")" >"$tmp/killed-after-end"
printf '#!/usr/bin/env bash\nkill -9 $$\n' >"$tmp/killed-before-end"
chmod +x "$tmp/killed-after-end" "$tmp/killed-before-end"
fail() { echo "wine_run_check: $*"; exit 1; }

rc=0
out=$(VRN_TEST_LOADER="$tmp/killed-after-end" VRN_KILLED_LOG="$tmp/killed.log" \
      "$src/scripts/wine-run.sh" "$exe" --gtest_filter='NoSuchTest.*') || rc=$?
[ $rc -eq 0 ] || fail "killed after the end: exit code $rc, wanted the program's 0"$'\n'"$out"
grep -q "ended with exit code 0; its host process was then killed by Wine's server" <<<"$out" ||
  fail "killed after the end: not told"$'\n'"$out"
[ "$(cat "$tmp/killed.log")" = "$(basename "$exe") (exit code 0)" ] || fail "killed after the end: not noted"

rc=0
out=$(VRN_TEST_LOADER="$tmp/killed-before-end" VRN_KILLED_LOG="$tmp/killed.log" \
      "$src/scripts/wine-run.sh" "$exe") || rc=$?
[ $rc -eq 137 ] || fail "killed before the end: exit code $rc, wanted 137"
[ "$(wc -l <"$tmp/killed.log")" -eq 1 ] || fail "killed before the end: noted as ended"
echo "wine_run_check: passed"
