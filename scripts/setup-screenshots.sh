#!/usr/bin/env bash
# Renews the pictures of the setup's pages in docs/images: the components, the program
# folder and the end of the installation, in English and Japanese (the setup follows the
# locale). The 64-bit setup runs under Wine on a private Xvfb display, driven with the
# keyboard (Enter takes the default button), and installs into its default folder of the
# build's Wine prefix; the installation is removed again at the end.
#   scripts/setup-screenshots.sh [build folder]   (default build/x64; configured and built here)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/screenshot-common.sh" "${1:-}" package_installer
VRN_PRIVATE_DISPLAY=1 start_private_display
xdotool mousemove 0 0  # no pointer over the windows
# Wine's menu builder would copy the Start menu shortcuts into the host's menus.
export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winemenubuilder.exe="

setup="$(dirname "$out")/VRNCreator-$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")-x64-setup.exe"
folder='C:\Program Files\Velmarintek\VRNCreator'
installed="$WINEPREFIX/drive_c/Program Files/Velmarintek/VRNCreator"
setup_pid=""

uninstall() {
  if [ -f "$installed/Uninstall.exe" ]; then
    "$loader" "$installed/Uninstall.exe" /S "_?=$folder" >/dev/null 2>&1 || true
  fi
  rm -rf "$installed"
}
cleanup() {
  [ -n "$setup_pid" ] && kill "$setup_pid" 2>/dev/null || true
  uninstall
  stop_private_display
}
trap cleanup EXIT

# next WINDOW-ID: presses the page's default button (Next, Install, Close).
next() {
  xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1"
  xdotool key --window "$1" Return
  sleep 1.5
}

# pages LANG LOCALE: one installation with pages, a picture of each.
pages() {
  local lang=$1 locale=$2 wid
  uninstall
  env LANG="$locale" LC_ALL="$locale" "$loader" "$setup" >/dev/null 2>&1 &
  setup_pid=$!
  if ! wid=$(x_window '^VRNCreator [0-9.]+ \(64-bit\)'); then
    echo "setup-screenshots: no setup window on $DISPLAY" >&2
    return 1
  fi
  sleep 1.5  # the page lays itself out
  snap "setup-components-$lang.png" "$wid"
  next "$wid"
  snap "setup-folder-$lang.png" "$wid"
  next "$wid"
  # The installation ends with the uninstaller written, the last step.
  for _ in $(seq 100); do
    [ -f "$installed/Uninstall.exe" ] && break
    sleep 0.2
  done
  sleep 2  # the page shows the end
  snap "setup-done-$lang.png" "$wid"
  next "$wid"
  wait "$setup_pid" || true
  setup_pid=""
}

pages en en_US.UTF-8
pages ja ja_JP.UTF-8
