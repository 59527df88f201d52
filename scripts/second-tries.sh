#!/usr/bin/env bash
# Names every test that failed and then passed on its second try (ctest --repeat
# until-pass:2) in the ctest outputs given, each with the output of its first failure;
# the goal is none. scripts/test.sh runs it at the end of the run. The tests are named in
# the order of their passing second tries.
#   second-tries.sh CTEST_OUTPUT...
# ctest writes a result line "[n/m ]Test #k: <name> ....***Failed" (or ***Timeout,
# ***Exception...) followed by the output, and for the retry "Test #k: <name> ....   Passed".
set -euo pipefail
awk '
  function name_of(line) { sub(/^.*Test +#[0-9]+: /, "", line); sub(/ .*$/, "", line); return line }
  /^ *([0-9]+\/[0-9]+ +)?Test +#[0-9]+: / {
    n = name_of($0); capture = ""
    if ($0 ~ /\*\*\*/) { if (!(n in failed)) { failed[n] = 1; first[n] = $0 "\n"; capture = n } }
    else if ($0 ~ / Passed /) { if ((n in failed) && !(n in again)) { again[n] = 1; order[++count] = n } }
    next
  }
  /^ +Start +[0-9]+: / || /^[0-9]+% tests passed/ { capture = ""; next }
  capture != "" { first[capture] = first[capture] $0 "\n" }
  END {
    for (i = 1; i <= count; i++) printf "=== %s passed only on its second try; its first failure:\n%s", order[i], first[order[i]]
    if (count) printf "test: %d test(s) passed only on a second try (above): each is a fault to find\n", count
    else print "test: no test needed a second try"
  }' "$@"
