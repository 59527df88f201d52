#!/usr/bin/env bash
# Builds the program and its tests for 32-bit and 64-bit Windows and runs every test
# under Wine, on a private X display. Installs what it needs first.
#   scripts/test.sh [ctest arguments...]     e.g. scripts/test.sh -R settings
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
"$root/scripts/setup.sh"
cd "$root"

for arch in x64 x86; do
  vrn_configure "build/$arch" $arch
done
# One build after the other: the machine has two cores and each build uses both.
for arch in x64 x86; do
  cmake --build "build/$arch"
done

# Each architecture has its own Wine prefix and its own X display. ctest's output is also
# kept in build/<arch>/ctest-output.log for second_tries below.
run_arch() {
  local arch=$1; shift
  local base=90; [ "$arch" = x86 ] && base=120
  VRN_PRIVATE_DISPLAY=1 VRN_DISPLAY_BASE=$base start_private_display
  trap stop_private_display EXIT
  # A test program that fails is run once more: a GUI test under Wine now and then misses
  # a window on a busy machine. That is still a fault to find: second_tries names it at
  # the end of the run, with its first failure's output.
  cd "build/$arch" && ctest --output-on-failure -j2 --repeat until-pass:2 "$@" 2>&1 | tee ctest-output.log
}

# second_tries LOG...: every test that failed and then passed on its second try in these
# ctest outputs, each with the output of its first failure. ctest writes a result line
# "[n/m ]Test #k: <name> ....***Failed" (or ***Timeout, ***Exception...) followed by the
# output, and for the retry a line "Test #k: <name> ....   Passed".
second_tries() {
  awk '
    function name_of(line) { sub(/^.*Test +#[0-9]+: /, "", line); sub(/ .*$/, "", line); return line }
    /^ *([0-9]+\/[0-9]+ +)?Test +#[0-9]+: / {
      n = name_of($0); capture = ""
      if ($0 ~ /\*\*\*/) { if (!(n in failed)) { failed[n] = 1; first[n] = $0 "\n"; capture = n } }
      else if ($0 ~ / Passed /) { if (n in failed) again[n] = 1 }
      next
    }
    /^ +Start +[0-9]+: / || /^[0-9]+% tests passed/ { capture = ""; next }
    capture != "" { first[capture] = first[capture] $0 "\n" }
    END {
      for (n in again) { count++; printf "=== %s passed only on its second try; its first failure:\n%s", n, first[n] }
      if (count) printf "test: %d test(s) passed only on a second try (above): each is a fault to find\n", count
      else print "test: no test needed a second try"
    }' "$@"
}

status=0
rm -f build/x64/ctest-output.log build/x86/ctest-output.log
( run_arch x64 "$@" ) || status=1

# 32-bit Windows programs need Wine's 32-bit loader. Where the kernel cannot run 32-bit
# programs (a VM without 32-bit system calls) the loader runs under qemu's user-mode
# emulation instead; a program start then takes about a minute, so that run is limited
# to the unit tests and the smoke test of the real program.
if vrn_enable_x86; then
  x86_filter=()
  if vrn_x86_emulated; then
    echo "test: x86 programs run emulated: unit tests and the smoke test only"
    # Under qemu, Wine's client crashes in the log's thread and process stress tests
    # ("wine client error: partial write", then a segmentation fault): the log's tests
    # run natively only.
    x86_filter=(-L 'unit|smoke' -E 'log_tests' --timeout 1800)
    # Likewise the framework's exception cases, whose box-answering thread sometimes
    # leaves the whole process blocked under qemu (no CPU used, no end); they run natively.
    export GTEST_FILTER='-FrameworkExceptions.*'
    export VRN_WAIT_SCALE=20
  fi
  ( run_arch x86 "${x86_filter[@]}" "$@" ) || status=1
else
  echo "test: x86 built; its tests are skipped: this machine cannot run 32-bit programs"
fi
logs=()
for arch in x64 x86; do
  [ -f "build/$arch/ctest-output.log" ] && logs+=("build/$arch/ctest-output.log")
done
[ ${#logs[@]} -gt 0 ] && second_tries "${logs[@]}"
exit $status
