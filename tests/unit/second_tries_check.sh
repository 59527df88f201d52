#!/usr/bin/env bash
# scripts/second-tries.sh on a ctest output of --repeat until-pass:2 with -j2: a test that
# passed at once, one that crashed and then passed, one that timed out and then passed,
# and one that failed both times. Only the two second-try passes are named, each with
# its own first failure's output. No Wine.
#   second_tries_check.sh <source folder>
set -euo pipefail
src=$1
log=$(mktemp)
trap 'rm -f "$log"' EXIT
cat >"$log" <<'OUT'
Test project /build/x64
    Start 1: x64.flaky
    Start 2: x64.good
1/4 Test #2: x64.good .........................   Passed    0.03 sec
    Start 3: x64.bad
2/4 Test #1: x64.flaky ........................***Exception: SegFault  0.07 sec
[  PASSED  ] 7 tests.
wine: Unhandled page fault on write access

    Start 1: x64.flaky
2/4 Test #3: x64.bad ..........................***Failed    0.05 sec
always bad

    Start 3: x64.bad
    Start 4: x64.slow
    Test #1: x64.flaky ........................   Passed    0.04 sec
    Test #3: x64.bad ..........................***Failed    0.03 sec
always bad again

3/4 Test #4: x64.slow .........................***Timeout 600.01 sec
no window

    Start 4: x64.slow
    Test #4: x64.slow .........................   Passed    9.00 sec

75% tests passed, 1 tests failed out of 4
OUT
got=$("$src/scripts/second-tries.sh" "$log")
want=$(cat <<'WANT'
=== x64.flaky passed only on its second try; its first failure:
2/4 Test #1: x64.flaky ........................***Exception: SegFault  0.07 sec
[  PASSED  ] 7 tests.
wine: Unhandled page fault on write access

=== x64.slow passed only on its second try; its first failure:
3/4 Test #4: x64.slow .........................***Timeout 600.01 sec
no window

test: 2 test(s) passed only on a second try (above): each is a fault to find
WANT
)
if [ "$got" != "$want" ]; then
  echo "second-tries.sh gave:"; echo "$got"; echo "expected:"; echo "$want"
  exit 1
fi
# A clean run says so.
[ "$("$src/scripts/second-tries.sh" <(sed -n '1,4p' "$log"))" = "test: no test needed a second try" ]
