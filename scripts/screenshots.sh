#!/usr/bin/env bash
# Renews the screenshots in docs/images: the main frame (mode 0 and mode 2, English and
# Japanese), the machine type entry and the message boxes of each style, each taken on a private Xvfb display
# from the real program under Wine. Japanese shots run under a Japanese locale.
#   scripts/screenshots.sh [build folder]   (default build/x64; configured and built here)
#   VRN_SCREENSHOT_DPI=144 scripts/screenshots.sh    the same at 150 % ("...-150.png")
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/screenshot-common.sh" "${1:-}" ui_msgbox_demo
VRN_PRIVATE_DISPLAY=1 start_private_display
xdotool mousemove 0 0  # no pointer over the windows

make_work_folder
cp "$build/tests/unit/ui_msgbox_demo.exe" "$work/"

# shot NAME WINDOW-NAME-REGEX LOCALE PROGRAM ARGS...: starts the program, waits for its
# window, lets it paint, saves the window's area of the screen, ends the program.
shot() {
  local name=$1 pattern=$2 locale=$3
  shift 3
  (cd "$work" && exec env LANG="$locale" LC_ALL="$locale" "$loader" "$@" >"$work/wine.log" 2>&1) &
  app_pid=$!
  local wid
  if ! wid=$(x_window "$pattern"); then
    echo "screenshots: no window for $name on $DISPLAY" >&2
    cat "$work/wine.log" >&2
    return 1
  fi
  sleep 1.5  # the box lays itself out at its first paint
  snap "$name.png" "$wid"
  kill "$app_pid" 2>/dev/null || true
  wait "$app_pid" 2>/dev/null || true
  app_pid=""
  sleep 0.5
}

en=en_US.UTF-8
ja=ja_JP.UTF-8
frame='M5592'
shot frame-mode0-en "$frame" $en VRNCreator.exe /SN=12345678 /LANG=ENGLISH /M=0 /LV=0 /TYPE=VRN-DEMO /PRT=0
shot frame-mode0-ja "$frame" $ja VRNCreator.exe /SN=12345678 /LANG=JAPANESE /M=0 /LV=4 /TYPE=VRN-DEMO /PRT=0
shot frame-mode2-en "$frame" $en VRNCreator.exe /SN=12345678 /LANG=ENGLISH /M=2 /LV=0 /TYPE=VRN-DEMO /PRT=0
shot frame-mode2-ja "$frame" $ja VRNCreator.exe /SN=12345678 /LANG=JAPANESE /M=2 /LV=0 /TYPE=VRN-DEMO /PRT=0

# The machine type entry: a start without options, in the language of the locale.
shot entry-en 'Input Machine Type Name' $en VRNCreator.exe
shot entry-ja '機種名入力' $ja VRNCreator.exe

box='^(<|＜)'
for what in notice error question three; do
  shot "box-$what-en" "$box" $en ui_msgbox_demo.exe ENGLISH $what
  shot "box-$what-ja" "$box" $ja ui_msgbox_demo.exe JAPANESE $what
done
