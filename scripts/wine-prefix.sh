#!/usr/bin/env bash
# Makes sure the Wine prefix $WINEPREFIX exists and carries the settings the
# program and its tests rely on; VRN_LOGPIXELS gives a new prefix another display
# scale, VRN_HIGH_CONTRAST=1 a black high-contrast colour scheme. Safe to call
# concurrently: a lock serialises the work, and a marker written last tells a finished
# prefix from a half-made one.
set -euo pipefail
: "${WINEPREFIX:?WINEPREFIX must be set}"
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
# The project's Wine environment, quiet: the prefix's making says nothing.
vrn_wine_env "$WINEPREFIX"
wine64=$(vrn_loader x64)
marker="$WINEPREFIX/.vrn-ready"
mkdir -p "$(dirname "$WINEPREFIX")"
exec 9>"$WINEPREFIX.lock"
flock 9
if [ ! -f "$marker" ]; then
  rm -rf "$WINEPREFIX"
  "$wine64" wineboot -i >/dev/null 2>&1
  "$vrn_wineserver" -w
  # Debian's Wine looks for its own fonts in the wrong place.
  fonts="$WINEPREFIX/drive_c/windows/Fonts"
  mkdir -p "$fonts"
  for f in /usr/share/wine/fonts/*; do [ -e "$f" ] && ln -sf "$f" "$fonts/"; done
  for f in /usr/share/fonts/opentype/ipafont-gothic/*.ttf /usr/share/fonts/truetype/ipafont-gothic/*.ttf; do
    [ -e "$f" ] && ln -sf "$f" "$fonts/"
  done
  # Drive D: for mode 2 lives inside the prefix's folder.
  mkdir -p "$WINEPREFIX/drive_d"
  ln -sfn ../drive_d "$WINEPREFIX/dosdevices/d:"
  # A display scale other than 96 dpi, when asked for (VRN_LOGPIXELS=144 is 150 %).
  scale=""
  if [ -n "${VRN_LOGPIXELS:-}" ]; then
    dword=$(printf '%08x' "$VRN_LOGPIXELS")
    scale=$(printf '\n[HKEY_CURRENT_CONFIG\\Software\\Fonts]\n"LogPixels"=dword:%s\n\n[HKEY_CURRENT_USER\\Control Panel\\Desktop]\n"LogPixels"=dword:%s\n' "$dword" "$dword")
  fi
  # A black high-contrast scheme, when asked for (VRN_HIGH_CONTRAST=1): Wine takes the
  # colours at each program's start, while its SPI_GETHIGHCONTRAST ignores the flags and
  # always says off (the test build is told through the same variable).
  contrast=""
  if [ "${VRN_HIGH_CONTRAST:-}" = 1 ]; then
    contrast=$(sed 1d "$root/scripts/wine-high-contrast.reg")
  fi
  # regedit wants UTF-16LE with a byte order mark for the non-ASCII font name.
  { printf '\xff\xfe'; { cat "$root/scripts/wine-settings.reg"; echo "$scale"; echo "$contrast"; } | sed 's/$/\r/' | iconv -f UTF-8 -t UTF-16LE; } \
    >"$WINEPREFIX/settings.reg"
  mv "$WINEPREFIX/settings.reg" "$WINEPREFIX/drive_c/settings.reg"
  "$wine64" regedit /S 'C:\settings.reg' >/dev/null 2>&1
  "$vrn_wineserver" -w 2>/dev/null || true
  touch "$marker"
fi
