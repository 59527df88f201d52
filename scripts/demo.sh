#!/usr/bin/env bash
# The demo: one complete correction value creation with the real program under Wine.
# Builds the 64-bit program, stages a fresh program folder in build/demo/program with the
# sample configuration (machine type VRN-DEMO), the settings tree and the scanner
# simulator as PVLX.dll, and then
#   - on a display (DISPLAY set): starts VRNCreator.exe on the settings page for you to
#     click through (Next, Create, OK, Quit);
#   - without one: walks it through automatically on a private Xvfb with the walk-through
#     driver, saving a picture of each step in build/demo/.
# Either way it ends with the program's exit code (1 when a table was written), the table
# file's path and size, and the log's end line of the run. Installs what it needs first.
#   VRN_DEMO_ARCH=x86|x64 (default x64)   VRN_DEMO_BUILD=<build folder> (default build/<arch>)
#   VRN_DEMO_ARGS=... (command line of the display run)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
vrn_run_from_safe_copy scripts/demo.sh "$@"
"$root/scripts/setup.sh"
cd "$root"
arch=${VRN_DEMO_ARCH:-x64}
build="$(realpath -m "${VRN_DEMO_BUILD:-build/$arch}")"
vrn_configure_once "$build" $arch
cmake --build "$build" --target stage VRNCreatorTestBuild demo_walkthrough
out="$(vrn_out_dir "$build")"

demo="$root/build/demo"
program="$demo/program"
rm -rf "$demo"
mkdir -p "$demo"
cp -r "$out/." "$program/"
winpath() { echo "Z:$1" | tr / '\\'; }

vrn_wine_env "$root/build/demo-wineprefix"
vrn_wine_prepare
loader=$(vrn_loader $arch)
echo "demo: program folder $program (simulator as PVLX.dll, sample VRNCreator.ini and Settings)"

set +e
if [ -n "${DISPLAY:-}" ]; then
  args=${VRN_DEMO_ARGS:-/SN=12345678 /LANG=ENGLISH /M=0 /LV=0 /TYPE=VRN-DEMO /PRT=0}
  echo "demo: starting VRNCreator.exe $args on display $DISPLAY"
  echo "demo: press Next, then Create (the scanner simulator takes about 20 s), OK, and Quit"
  # shellcheck disable=SC2086
  (cd "$program" && "$loader" VRNCreator.exe $args)
  echo "demo: VRNCreator.exe ended with exit code $?"
else
  start_private_display
  # Wine's desktop process goes first, so it does not complain of the display's end.
  trap '"$vrn_wineserver" -k 2>/dev/null; stop_private_display' EXIT
  echo "demo: no display; walking through on the private display $DISPLAY"
  shots="$demo/shots"
  mkdir -p "$shots"
  # A quicker scanner and a short pause between the phases keep the walk short; the
  # pause is a test hook, read only by the program's test build.
  cp "$build/testbuild/VRNCreator.exe" "$program/"
  PVLXSIM_TIMESCALE=0.5 VRN_PHASE_PAUSE_MS=1000 "$loader" "$build/tests/driver/demo_walkthrough.exe" \
    --folder "$(winpath "$program")" --shots "$(winpath "$shots")" </dev/null
  walk=$?
  n=1
  for step in settings idle running success done; do
    if [ -f "$shots/$step.bmp" ]; then
      convert "$shots/$step.bmp" "$demo/$n-$step.png" && echo "demo: picture $demo/$n-$step.png"
      n=$((n + 1))
    fi
  done
  rm -rf "$shots"
fi
set -e

table=$(sed -n 's/^PATH=//p' "$program/VRNCreator.ini" | tr -d '\r' | sed 's/^[Zz]://; s#\\#/#g')
if [ -n "$table" ] && [ -f "$table" ]; then
  echo "demo: table $table ($(stat -c %s "$table") bytes)"
else
  echo "demo: no table was written"
fi
log="$WINEPREFIX/drive_c/Velmarintek/Printer/IJCommon/Log/$(date +%Y%m%d)/VRNCreator.txt"
if [ -f "$log" ]; then
  echo "demo: log $log"
  echo "demo: $(grep -a 'End  Correction Value Creation' "$log" | tail -n 1 | tr -d '\r')"
fi
if [ -n "${walk:-}" ]; then
  [ "$walk" -eq 0 ] && echo "demo: walk-through complete" || { echo "demo: walk-through FAILED"; exit 1; }
fi
