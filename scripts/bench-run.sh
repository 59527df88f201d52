#!/usr/bin/env bash
# Runs every benchmark program of a build once under Wine and checks what each printed:
#   scripts/bench-run.sh [--smoke] BUILD WORK
# BUILD is a build folder whose target bench_programs is built; WORK a scratch folder,
# made anew, where the programs run (with a copy of the staged program folder holding the
# test build). Every line the programs print goes to the terminal and to WORK/results.txt.
# Fails, naming each, when a program ends with an error, prints a failed figure
# ("<figure> failed") or prints no figure at all. --smoke gives each program tiny work (a
# few log lines, a 4 KiB table, one start, the simulator at ten times its speed, a few
# status calls through the library host and one run with it and one without): it
# proves that every benchmark still measures, not how fast. Needs an X display; runs each
# program through BUILD/wine-run (the build's Wine prefix and architecture).
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

smoke=0
[ "${1:-}" = --smoke ] && { smoke=1; shift; }
[ $# -eq 2 ] || { echo "usage: bench-run.sh [--smoke] BUILD WORK" >&2; exit 2; }
build=$(cd "$1" && pwd) || exit 2
work=$2

rm -rf "$work" && mkdir -p "$work" || exit 2
work=$(cd "$work" && pwd)
# A program folder of its own: the full runs write a table and DATA_PATH into it. The test
# build is the same program, which reads the pause between phases.
out="$(vrn_out_dir "$build")"
cp -r "$out" "$work/program" && cp "$build/testbuild/VRNCreator.exe" "$work/program/" || {
  echo "bench: no staged program in $out or no test build in $build/testbuild" >&2
  exit 1
}
results="$work/results.txt"
: >"$results"

problems=()
figure='^[a-z]+\.[A-Za-z0-9_]+ [a-z_/]+='
failed='^[a-z]+\.[A-Za-z0-9_]+ failed'
run() {  # run NAME [args]: bench/NAME.exe in WORK, its lines kept and checked
  local name=$1; shift
  local lines="$work/$name.out" rc=0
  (cd "$work" && "$build/wine-run" "$build/bench/$name.exe" "$@") 2>&1 | tr -d '\r' >"$lines"
  rc=${PIPESTATUS[0]}
  tee -a "$results" <"$lines"
  [ "$rc" -eq 0 ] || problems+=("$name.exe ended with exit code $rc")
  local line
  while IFS= read -r line; do problems+=("$line"); done < <(grep -E "$failed" "$lines")
  grep -qE "$figure" "$lines" || problems+=("$name.exe printed no figure")
}

if [ $smoke -eq 1 ]; then
  run log_bench --smoke
  run table_write_bench --smoke
  PVLXSIM_TIMESCALE=0.1 VRN_PHASE_PAUSE_MS=100 run startup_bench "$work/program" \
    "$build/bench/minimal_dialog.exe" "$build/bench/platform_floor.exe" 1
  PVLXSIM_TIMESCALE=0.1 VRN_PHASE_PAUSE_MS=100 run run_overhead_bench "$work/program"
  PVLXSIM_TIMESCALE=0.1 VRN_PHASE_PAUSE_MS=100 run host_bench "$work/program" --smoke
else
  run log_bench
  run table_write_bench
  # The simulator at ten times its speed: a whole run in a few seconds.
  PVLXSIM_TIMESCALE=0.1 VRN_PHASE_PAUSE_MS=500 run startup_bench "$work/program" \
    "$build/bench/minimal_dialog.exe" "$build/bench/platform_floor.exe"
  # A full run at the simulator's own speed with the real pause between phases.
  run run_overhead_bench "$work/program"
  # The library host: status calls, then whole runs as above with MODE=ALWAYS and NEVER.
  run host_bench "$work/program"
fi

if [ ${#problems[@]} -gt 0 ]; then
  printf 'bench: %s\n' "${problems[@]}" >&2
  exit 1
fi
