#!/usr/bin/env bash
# Benchmarks: builds the 64-bit program and its benchmark programs, runs each under Wine
# on this machine, prints every figure beside its reference as a ratio with its goal, and
# writes the figures of this run into docs/performance.md (between its figure markers;
# the page's prose is written there, not here). Installs what it needs first.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
"$root/scripts/setup.sh"
cd "$root"
arch=x64
build="build/$arch"
vrn_configure "$build" $arch
cmake --build "$build" --target bench_programs

VRN_PRIVATE_DISPLAY=1 VRN_DISPLAY_BASE=170 start_private_display
trap stop_private_display EXIT

work="$root/$build/bench-work"
results="$work/results.txt"
out="$(vrn_out_dir "$build")"
# What else the machine does shows in the figures: its load goes onto the page with them.
load_before=$(cut -d' ' -f1 /proc/loadavg)
# A benchmark that breaks stops here, naming the figure, and the page keeps its figures.
if ! "$root/scripts/bench-run.sh" "$build" "$work"; then
  echo "bench: a benchmark failed; docs/performance.md is left as it was" >&2
  exit 1
fi

# The floor is only a floor when it loads what the program loads at start.
imports() { x86_64-w64-mingw32-objdump -p "$1" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u | tr '\n' ' '; }
program_imports=$(imports "$out/VRNCreator.exe")
floor_imports=$(imports "$build/bench/platform_floor.exe")
if [ "$program_imports" = "$floor_imports" ]; then
  echo "startup.floor_imports same: $program_imports" | tee -a "$results"
else
  echo "startup.floor_imports differ: program $program_imports/ floor $floor_imports" | tee -a "$results"
fi

cpu=$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')
mem=$(free -g | awk '/^Mem:/ {print $2 " GiB"}')
figures="$work/figures.md"
{
  echo "- Date: $(date -u '+%Y-%m-%d %H:%M UTC')"
  echo "- Load: $load_before before the run, $(cut -d' ' -f1 /proc/loadavg) after (1-minute load average of the whole machine)"
  echo "- Machine: $(nproc) cores ($cpu), $mem, $(. /etc/os-release && echo "$PRETTY_NAME"), $("$(vrn_loader $arch)" --version 2>/dev/null || echo Wine)"
  echo
  echo "| Figure | Ratio | Spread | Goal | Met |"
  echo "|---|---|---|---|---|"
  # The goals: rates (lines/s) better high, times and memory better low; a dash: no goal,
  # the figure is a reference for the reader.
  awk '
    function field(key,    i) { for (i = 2; i <= NF; i++) if (index($i, key "=") == 1) return substr($i, length(key) + 2); return "" }
    function row(name, value, spread, want, met) { printf "| %s | %s | %s | %s | %s |\n", name, value, spread, want, met }
    {
      name = $1; ratio = field("ratio")
      if (name ~ /^startup\.(minimal_dialog|platform_floor|settings_page)$/ || name ~ /^host\.run_(never|always)$/) {
        seconds[name] = field("seconds"); lo[name] = field("min"); hi[name] = field("max"); next
      }
      if (name ~ /^host\.call_(in_process|hosted)$/) {
        seconds[name] = field("us"); lo[name] = field("min"); hi[name] = field("max"); next
      }
      if (name == "startup.floor_imports") { sub(":", "", $2); row(name, $2, "-", "same", ($2 == "same") ? "yes" : "no"); next }
      if (name ~ /^run\./) {
        ms = field("ms")
        row(name " (ms)", ms, "-", "<= 500", (ms <= 500) ? "yes" : "no"); next
      }
      if (ratio == "") next
      spread = "-"
      if (name ~ /^log\./)                      { want = ">= 0.90"; met = (ratio >= 0.90) }
      else if (name ~ /^table\.write_/)         { want = "<= 1.10"; met = (ratio <= 1.10) }
      else if (name ~ /^table\./)               { want = "-"; met = -1 }
      else if (name == "startup.beside_floor")  { want = "<= 1.20"; met = (ratio <= 1.20) }
      else if (name == "startup.beside_minimal"){ want = "-"; met = -1 }
      else if (name == "memory.beside_floor")   { want = "<= 1.50"; met = (ratio <= 1.50) }
      else if (name == "memory.beside_minimal") { want = "<= 2.00"; met = (ratio <= 2.00) }
      else if (name == "host.call_beside_in_process") { want = "-"; met = -1 }
      else if (name == "host.run_beside_in_process")  { want = "<= 1.02"; met = (ratio <= 1.02) }
      else next
      if (name ~ /^startup\./) {
        ref = (name == "startup.beside_floor") ? "startup.platform_floor" : "startup.minimal_dialog"
        spread = sprintf("%s s (%s-%s) beside %s s (%s-%s)", seconds["startup.settings_page"], lo["startup.settings_page"], hi["startup.settings_page"], seconds[ref], lo[ref], hi[ref])
      }
      if (name == "host.call_beside_in_process")
        spread = sprintf("%s us (%s-%s) beside %s us (%s-%s)", seconds["host.call_hosted"], lo["host.call_hosted"], hi["host.call_hosted"], seconds["host.call_in_process"], lo["host.call_in_process"], hi["host.call_in_process"])
      if (name == "host.run_beside_in_process")
        spread = sprintf("%s s (%s-%s) beside %s s (%s-%s)", seconds["host.run_always"], lo["host.run_always"], hi["host.run_always"], seconds["host.run_never"], lo["host.run_never"], hi["host.run_never"])
      row(name, ratio, spread, want, met < 0 ? "-" : (met ? "yes" : "no"))
    }' "$results"
  echo
  echo "The lines as the benchmark programs printed them:"
  echo
  echo '```'
  cat "$results"
  echo '```'
} >"$figures"
# Only the part between the markers is the script's; the rest of the page is prose.
awk -v figures="$figures" '
  /<!-- bench:figures -->/ { print; while ((getline line < figures) > 0) print line; skip = 1; next }
  /<!-- \/bench:figures -->/ { skip = 0 }
  !skip { print }' docs/performance.md >"$work/performance.md"
mv "$work/performance.md" docs/performance.md
echo "bench: figures written to docs/performance.md"
