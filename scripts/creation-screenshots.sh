#!/usr/bin/env bash
# Renews the creation page's screenshots in docs/images: the page idle, during a run and
# after success, in English and Japanese. Each language is one complete run of the real
# program under Wine on a private Xvfb display, driven by the walk-through driver
# (demo_walkthrough), which saves the screen at each step; Japanese runs under a Japanese
# locale. The program folder is staged as C:\VRNCreator.
# The pictures show what an engineer sees with a vendor's library: PVLX.dll is the plain
# test library (tests/e2e/plain_pvlx.cpp), which does not say what it is, handing each
# operation to the scanner simulator; so the page carries no "[SIMULATOR]" mark.
#   scripts/creation-screenshots.sh [build folder]   (default build/x64; configured and built here)
#   VRN_SCREENSHOT_DPI=144 scripts/creation-screenshots.sh   the same at 150 % ("...-150.png")
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/screenshot-common.sh" "${1:-}" demo_walkthrough e2e_plain_pvlx
VRN_PRIVATE_DISPLAY=1 start_private_display
xdotool mousemove 0 0  # no pointer over the windows

program="$WINEPREFIX/drive_c/VRNCreator"
shots="$WINEPREFIX/drive_c/VRNCreatorShots"
cleanup() {
  stop_private_display
  rm -rf "$program" "$shots"
}
trap cleanup EXIT

# A slow enough simulator for a picture in the middle of the pattern scan; a short pause
# between the phases.
export PVLXSIM_TIMESCALE=1 VRN_PHASE_PAUSE_MS=500
export PLAIN_PVLX_FORWARD='C:\VRNCreator\PVLXSim.dll'

# shoot SUFFIX LOCALE LANG: one run, then its pictures into docs/images.
shoot() {
  local suffix=$1 locale=$2 lang=$3
  rm -rf "$program" "$shots"
  mkdir -p "$shots"
  cp -r "$out/." "$program/"
  # The test build, which reads the short pause between phases, and the plain library.
  cp "$build/testbuild/VRNCreator.exe" "$program/"
  cp "$build/tests/e2e/plain_pvlx.dll" "$program/PVLX.dll"
  env LANG="$locale" LC_ALL="$locale" "$loader" "$build/tests/driver/demo_walkthrough.exe" \
    --folder 'C:\VRNCreator' --lang "$lang" --shots 'C:\VRNCreatorShots' --suffix "$suffix"
  local step
  for step in idle running success; do
    convert "$shots/$step$suffix.bmp" "$images/creation-page-$step$suffix$scale_suffix.png"
    echo "creation-screenshots: $images/creation-page-$step$suffix$scale_suffix.png"
  done
}

shoot -en en_US.UTF-8 ENGLISH
shoot -ja ja_JP.UTF-8 JAPANESE
