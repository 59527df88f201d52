#!/usr/bin/env bash
# Builds the program and its tests for 32-bit and 64-bit Windows and runs every test
# under Wine, on a private X display. Installs what it needs first.
#   scripts/test.sh [--arch x64|x86] [--program NAME] [ctest arguments...]
#     --arch      one architecture only (default: both)
#     --program   one test program (or script test) only, e.g. creation_run_tests: only
#                 the target NAME is built (a script test's target builds what it runs
#                 on: vrn_test_needs, tests/CMakeLists.txt), and its runs (also a Japanese
#                 one, NAME_ja) run; never the whole build
#   e.g. scripts/test.sh --arch x64 --program settings_tests, or scripts/test.sh -R settings
# The X displays: the x64 run takes the first free one from VRN_DISPLAY_BASE (default 90),
# the x86 run from 30 above it; another run on the same machine at the same time gives
# VRN_DISPLAY_BASE a number of its own, 60 or more apart.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
vrn_run_from_safe_copy scripts/test.sh "$@"

archs=(x64 x86)
program=""
while [ $# -gt 0 ]; do
  case "$1" in
    --arch)
      [ "${2:-}" = x64 ] || [ "${2:-}" = x86 ] || { echo "test: --arch takes x64 or x86" >&2; exit 2; }
      archs=("$2"); shift 2 ;;
    --program)
      [[ "${2:-}" =~ ^[A-Za-z0-9_]+$ ]] || { echo "test: --program takes a test program's name" >&2; exit 2; }
      program=$2; shift 2 ;;
    *) break ;;
  esac
done
wants() { local a; for a in "${archs[@]}"; do [ "$a" = "$1" ] && return 0; done; return 1; }
display_base=${VRN_DISPLAY_BASE:-90}
[[ "$display_base" =~ ^[0-9]+$ ]] || { echo "test: VRN_DISPLAY_BASE takes a display number, not '$display_base'" >&2; exit 2; }

"$root/scripts/setup.sh"
cd "$root"

for arch in "${archs[@]}"; do
  vrn_configure "build/$arch" $arch
done
# One build after the other: each build uses every core. For one program only its target
# (with what it depends on), and never the whole build instead: a name that is no target
# of the build, or a build whose targets cannot be listed, ends the run here.
build_program() {  # build_program BUILD
  # The list is read from a file: a grep -q ending a pipe early fails it under pipefail.
  local targets="$1/.targets"
  if ! ninja -C "$1" -t targets all >"$targets"; then
    echo "test: the targets of $1 cannot be listed (ninja -t targets); nothing is built for --program $program" >&2
    return 1
  fi
  if ! grep -q "^$program: " "$targets"; then
    echo "test: $1 has no target $program: --program takes a test program's name, or a script test's (vrn_test_needs, tests/CMakeLists.txt)" >&2
    return 1
  fi
  cmake --build "$1" --target "$program"
}
for arch in "${archs[@]}"; do
  if [ -n "$program" ]; then
    build_program "build/$arch" || exit 1
  else
    cmake --build "build/$arch"
  fi
done
if [ -n "$program" ]; then
  # Every run of the program: NAME and its other-locale runs (NAME_ja).
  set -- -R "\\.${program}(_[a-z][a-z])?\$" "$@"
fi

# Each architecture has its own Wine prefix and its own X display. ctest's output is also
# kept in build/<arch>/ctest-output.log for scripts/second-tries.sh at the end.
run_arch() {
  local arch=$1; shift
  local base=$display_base; [ "$arch" = x86 ] && base=$((display_base + 30))
  VRN_PRIVATE_DISPLAY=1 VRN_DISPLAY_BASE=$base start_private_display
  trap stop_private_display EXIT
  # The tests' Wine prefix is made here, outside every test's time limit: on a fresh
  # clone the first tests would otherwise wait for it, and under qemu its 32-bit half
  # takes minutes.
  echo "test: preparing the $arch Wine prefix"
  WINEPREFIX="$root/build/$arch/wineprefix" "$root/scripts/wine-prefix.sh"
  # A test program that fails is run once more: a GUI test under Wine now and then misses
  # a window on a busy machine. That is still a fault to find: second-tries.sh names it
  # at the end of the run, with its first failure's output.
  cd "build/$arch"
  # scripts/wine-run.sh notes there each test program whose host process Wine's server
  # killed after the program had ended.
  export VRN_KILLED_LOG="$PWD/killed-after-end.log"
  rm -f "$VRN_KILLED_LOG"
  local rc=0
  ctest --output-on-failure -j2 --repeat until-pass:2 "$@" 2>&1 | tee ctest-output.log || rc=$?
  # A crash's backtrace in the kept output gets its functions' names while the programs
  # are still here.
  "$root/scripts/symbolize.sh" . <ctest-output.log >ctest-output.named && mv ctest-output.named ctest-output.log
  return $rc
}

status=0
rm -f build/x64/ctest-output.log build/x86/ctest-output.log
# One program: a name that matches no test fails rather than passing with nothing run
# (except in the emulated x86 run, which leaves some programs out).
one=(); [ -n "$program" ] && one=(--no-tests=error)
if wants x64; then
  ( run_arch x64 "${one[@]}" "$@" ) || status=1
fi

# 32-bit Windows programs need Wine's 32-bit loader. Where the kernel cannot run 32-bit
# programs (a VM without 32-bit system calls) the loader runs under qemu's user-mode
# emulation instead; a program start then takes about a minute, so that run is limited
# to the unit tests and the smoke test of the real program.
if ! wants x86; then
  :
elif vrn_enable_x86; then
  x86_filter=("${one[@]}")
  time_scale=1
  if vrn_x86_emulated; then
    echo "test: x86 programs run emulated: unit tests and the smoke test only"
    # Under qemu, Wine's client crashes in the log's thread and process stress tests
    # ("wine client error: partial write", then a segmentation fault), and in the creation
    # page's window tests ("wine client error: read: Bad address", or the whole process
    # blocked in a read from Wine's server, no CPU used, no end): these run natively only.
    # The benchmarks' smoke run starts a program eight times, a minute each under qemu; the
    # same code is proven by the x64 run.
    x86_filter=(-L 'unit|smoke' -E 'log_tests|creation_page_window_tests|bench_smoke')
    # Likewise the framework's exception cases, whose box-answering thread sometimes
    # leaves the whole process blocked under qemu (no CPU used, no end), and the folder
    # walk's case with a stand-in for NtCreateFile, after which Wine's client fails in the
    # whole program ("read: Bad address") or blocks for good; they run natively.
    export GTEST_FILTER='-FrameworkExceptions.*:FolderWalk.EveryOpenInsideAHeldFolderAsksNotToFollowALink'
    export VRN_WAIT_SCALE=20
    # Each test's time limit three times as long: under qemu a program runs many times slower.
    time_scale=3
  fi
  cmake -DVRN_TEST_TIME_SCALE=$time_scale build/x86 >/dev/null
  ( run_arch x86 "${x86_filter[@]}" "$@" ) || status=1
else
  echo "test: x86 built; its tests are skipped: this machine cannot run 32-bit programs"
fi
logs=()
for arch in x64 x86; do
  [ -f "build/$arch/ctest-output.log" ] && logs+=("build/$arch/ctest-output.log")
done
[ ${#logs[@]} -gt 0 ] && "$root/scripts/second-tries.sh" "${logs[@]}"
for arch in x64 x86; do
  killed="build/$arch/killed-after-end.log"
  [ -s "$killed" ] && echo "test: $arch: Wine's server killed the host process of $(wc -l <"$killed") test program(s) after they had ended; their own exit codes stand: $(paste -sd, "$killed")"
done
exit $status
