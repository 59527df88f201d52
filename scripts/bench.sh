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
  echo "- Machine: $(nproc) cores ($cpu), $mem, $(. /etc/os-release && echo "$PRETTY_NAME"), $(wine --version 2>/dev/null || echo Wine)"
  echo
  echo "| Figure | Ratio | Expected | Met |"
  echo "|---|---|---|---|"
  # Rates (lines/s) are better high, times and memory better low.
  awk '{
    name = $1; ratio = ""
    for (i = 2; i <= NF; i++) if ($i ~ /^ratio=/) { ratio = substr($i, 7); break }
    if (ratio == "") next
    if (name ~ /^log\./)          { want = ">= 0.90"; met = (ratio >= 0.90) }
    else if (name ~ /^table\./)   { want = "<= 1.10"; met = (ratio <= 1.10) }
    else if (name ~ /^startup\./) { want = "<= 1.50"; met = (ratio <= 1.50) }
    else if (name ~ /^memory\./)  { want = "<= 2.00"; met = (ratio <= 2.00) }
    else next
    printf "| %s | %s | %s | %s |\n", name, ratio, want, met ? "yes" : "no"
    for (i = 2; i <= NF; i++) if ($i ~ /^ratio_replace=/) {
      r = substr($i, 15)
      printf "| %s beside the bare safe write | %s | <= 1.10 | %s |\n", name, r, (r <= 1.10) ? "yes" : "no"
    }
  }' "$results"
  echo
  echo "The lines as the benchmark programs printed them:"
  echo
  echo '```'
  cat "$results"
  echo '```'
  echo
  cat <<'TEXT'
## Reading the figures

- `log.file` and `log.shared`: lines per second through the log manager beside the bare
  system calls the same work needs (open, size, seek, write and close per line for the log
  file; mutex, copy and release per line for the shared buffer). A ratio near 1 means the
  manager adds nothing measurable.
- `table.write_*`: the table is written to a temporary file beside it, flushed, and then
  replaces the old table, so that a failed write never destroys a good table. `ratio` is
  beside a bare create-write-flush that truncates the old table in place; `ratio_replace`
  is beside the same bare calls with the temporary file and the replace. The difference
  between the two references is the price of the safe write: under Wine about half a
  millisecond per table, which shows for a 1 MiB table and vanishes in the noise of a
  64 MiB one. `ratio_replace` near 1 means the program's own code adds nothing to it.
- `startup.settings_page`: from starting the program until the settings page is shown,
  beside a minimal dialog program built with the same toolchain (median of several starts).
- `memory.full_run`: peak working set of the program over a whole simulated run (settings
  page, creation page, all three scan phases, table written), beside the minimal dialog
  program's.

Disk figures depend on what else the machine is doing; run the script on a quiet machine.
TEXT
} > docs/performance.md
echo "bench: figures written to docs/performance.md"
