#!/usr/bin/env bash
# Benchmarks: builds the 64-bit program and its benchmark programs, runs each under Wine
# on this machine, prints every figure beside its reference as a ratio, and writes the
# figures of this run into docs/performance.md. Installs what it needs first.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh"
cd "$root"
arch=x64
build="build/$arch"
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DVRN_ARCH=$arch >/dev/null
cmake --build "$build" --target stage log_bench table_write_bench startup_bench minimal_dialog

export WINEPREFIX="$root/$build/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" VRN_ARCH=$arch
"$root/scripts/wine-prefix.sh"
/usr/lib/wine/wineserver -p60 </dev/null >/dev/null 2>&1
source "$root/scripts/xvfb.sh"
VRN_PRIVATE_DISPLAY=1 VRN_DISPLAY_BASE=170 start_private_display
trap stop_private_display EXIT

work="$root/$build/bench-work"
rm -rf "$work" && mkdir -p "$work"
# A program folder of its own: the full run writes a table and DATA_PATH into it.
cp -r "out/$arch" "$work/program"
results="$work/results.txt"
: >"$results"
run() {  # run NAME.exe [args]: output to the terminal and the results
  local exe=$1; shift
  (cd "$work" && /usr/lib/wine/wine64 "$root/$build/$exe" "$@" </dev/null 2>&1) | tr -d '\r' | tee -a "$results"
}
run bench/log_bench.exe
run bench/table_write_bench.exe
# The simulator at ten times its speed: a whole run in a few seconds.
PVLXSIM_TIMESCALE=0.1 VRN_PHASE_PAUSE_MS=500 run bench/startup_bench.exe "$work/program" "$root/$build/bench/minimal_dialog.exe"

cpu=$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')
mem=$(free -g | awk '/^Mem:/ {print $2 " GiB"}')
{
  echo "# Performance"
  echo
  echo "Figures of one run of \`scripts/bench.sh\` (64-bit build under Wine), each beside its"
  echo "reference measured in the same run. Renew them by running the script again."
  echo
  echo "- Date: $(date -u '+%Y-%m-%d %H:%M UTC')"
  echo "- Machine: $(nproc) cores ($cpu), $mem, $(. /etc/os-release && echo "$PRETTY_NAME"), $(wine64 --version 2>/dev/null || echo Wine)"
  echo
  echo "Expected: start-up within 1.5x of the minimal dialog program, memory within 2x,"
  echo "log lines and table writes within 10% of the bare system calls (ratio near 1)."
  echo
  echo '```'
  cat "$results"
  echo '```'
} > docs/performance.md
echo "bench: figures written to docs/performance.md"
