#!/usr/bin/env bash
# Renews the settings page's screenshots in docs/images (mode 0 and mode 2, English and Japanese),
# each taken on a private Xvfb display from the real program under Wine with the sample
# configuration: started without arguments, the machine type typed into the entry
# dialog, a serial number typed into the page. Japanese runs under a Japanese locale.
#   scripts/settings-screenshots.sh [build folder]   (default build/x64; configured and built here)
#   VRN_SCREENSHOT_DPI=144 scripts/settings-screenshots.sh    the same at 150 % ("...-150.png")
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/screenshot-common.sh" "${1:-}"
start_private_display  # the current display, or a private one when there is none

make_work_folder

# Waits for a window whose name matches the pattern; prints its id.
wait_window() {
  x_window "$1" && return 0
  echo "settings-screenshots: no window '$1' on $DISPLAY" >&2
  cat "$work/wine.out" >&2 || true
  xwininfo -root -tree 2>/dev/null | grep -v "has no name" >&2 || true
  return 1
}

# shot NAME LOCALE ENTRY-TITLE MACHINE-TYPE: starts the program without arguments, enters the
# machine type, types a serial number on the page and saves the main frame's area.
shot() {
  local name=$1 locale=$2 title=$3 type=$4
  (cd "$work" && exec env LANG="$locale" LC_ALL="$locale" "$loader" VRNCreator.exe >"$work/wine.out" 2>&1) &
  app_pid=$!
  local entry frame
  entry=$(wait_window "$title")
  sleep 0.5
  xdotool windowfocus --sync "$entry" type --delay 20 "$type"
  xdotool key Return
  frame=$(wait_window 'M5592')
  sleep 0.5
  xdotool windowfocus --sync "$frame" type --delay 20 "12345678"
  sleep 1
  snap "$name.png" "$frame"
  kill "$app_pid" 2>/dev/null || true
  wait "$app_pid" 2>/dev/null || true
  app_pid=""
  # The next start must not meet this one's single-instance lock.
  for _ in $(seq 50); do
    xdotool search --classname vrncreator.exe >/dev/null 2>&1 || break
    sleep 0.2
  done
}

en="Input Machine Type Name"
ja="機種名入力"
shot settings-page-en en_US.UTF-8 "$en" VRN-DEMO
shot settings-page-ja ja_JP.UTF-8 "$ja" VRN-DEMO
shot settings-page-mode2-en en_US.UTF-8 "$en" VRN-1280S
shot settings-page-mode2-ja ja_JP.UTF-8 "$ja" VRN-1280S
