#!/usr/bin/env bash
# One complete correction value creation with real keyboard and mouse input on the X
# display (xdotool), as an engineer meets the program: the serial number typed, Tab to
# Next and Space, the tab order of the creation page, Enter in the folder field (no
# effect), a mouse click on Create, the overwrite question answered No with Enter (No is
# preselected) and Yes with Tab and Enter, the success message closed with Enter, the
# focus back on Create, Tab to Quit and Space. The program's focus and texts are read
# with demo_walkthrough's probes.
#   creation_keyboard.sh <staged program folder> <demo_walkthrough.exe> <work folder> <test build>
# The program is its test build (the same program reading the test hooks), for a run
# without the pause between phases.
# Needs WINEPREFIX, VRN_ARCH (x86 or x64) and DISPLAY.
set -euo pipefail
out=$1 probe_exe=$2 work=$3 test_build=$4
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/../../scripts/lib.sh"  # the Wine environment, the loader, x_window
: "${WINEPREFIX:?}" "${DISPLAY:?}"
vrn_wine_env "$WINEPREFIX"
vrn_wine_prepare
loader=$(vrn_loader "${VRN_ARCH:-x64}")

rm -rf "$work"
mkdir -p "$work"
cp -r "$out/." "$work/"
cp "$test_build" "$work/VRNCreator.exe"
head -c 6000 /dev/urandom >"$work/table.bin"
printf '[General]\r\nTimeScale=0.3\r\nTableFile=table.bin\r\n' >"$work/PVLXSim.ini"
table="$work/VRN-DEMO_12345678.VRN"
echo "older table" >"$table"
log="$work/wine.log"

app_pid=""
fail() {
  echo "FAILED: $*" >&2
  echo "--- program output" >&2
  cat "$log" >&2 || true
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
  exit 1
}
# probe --default ID: 1 when control ID has the default push button style.
# probe ARGS...: asks the probe about the program's windows (output without CR).
probe() {
  if [ "$1" = --default ]; then
    local style
    style=$(probe --style "$2") || return 1
    echo $(((16#$style) & 1))
    return 0
  fi
  "$loader" "$probe_exe" "$@" </dev/null 2>/dev/null | tr -d '\r'
}
# expect WHAT WANTED ARGS...: polls a probe until it answers WANTED.
expect() {
  local what=$1 wanted=$2 got=""
  shift 2
  for _ in $(seq 75); do
    got=$(probe "$@" || true)
    [ "$got" = "$wanted" ] && { echo "ok: $what = $got"; return 0; }
    sleep 0.2
  done
  fail "$what: wanted '$wanted', got '$got'"
}
# window NAME-REGEX: waits for an X window whose name matches; prints its id.
window() {
  x_window "$1" || fail "no window '$1'"
}
# key_to WINDOW KEY...: gives the window the keyboard and presses the keys.
key_to() {
  local wid=$1
  shift
  xdotool windowfocus --sync "$wid"
  xdotool key --delay 80 "$@"
}
# click_on ID: moves the mouse onto control ID of the program and clicks it.
click_on() {
  local where
  where=$(probe --where "$1") || fail "no control $1"
  # shellcheck disable=SC2086
  xdotool mousemove --sync $where click 1
}

# A direct start without a serial number: the engineer types it.
(cd "$work" && exec env VRN_PHASE_PAUSE_MS=0 "$loader" VRNCreator.exe /LANG=ENGLISH /M=0 /LV=0 /TYPE=VRN-DEMO /PRT=0 \
  </dev/null >"$log" 2>&1) &
app_pid=$!
frame=$(window "Correction Value Creation")
xdotool windowfocus --sync "$frame"

# Settings page: the serial number field has the focus; Tab goes through scanner and
# chart width to Next, which becomes the default button, and Space presses it.
expect "focus on the settings page" 1000 --focus
xdotool type --delay 60 12345678
expect "serial number" 12345678 --text 1000
key_to "$frame" Tab
expect "focus after Tab" 1005 --focus
key_to "$frame" Tab
expect "focus after Tab Tab" 1006 --focus
key_to "$frame" Tab
expect "focus after Tab Tab Tab" 1007 --focus
expect "Next is the default button" 1 --default 1007
key_to "$frame" space

# Creation page: the folder edit has the focus, then Browse, Create, Quit, the print mode.
expect "creation page" 12345678 --text 1000
expect "focus on the creation page" 1001 --focus
expect "settings page hidden" "" --text 1007
expect "destination folder" "$(echo "Z:$work" | tr / '\\')" --text 1001
for id in 1002 1003 1005 1019 1001; do
  key_to "$frame" Tab
  expect "focus after Tab" "$id" --focus
done
# Enter in the folder edit is no OK: the page stays.
key_to "$frame" Return
sleep 0.5
expect "page after Enter" 12345678 --text 1000

# Create with the mouse: the table exists, and Enter keeps the preselected No.
click_on 1003
expect "overwrite question" "<Attention>|Data already exists.
Would you like to overwrite?|Yes,No|No" --box
expect "No is the default button" 1 --default 1016
key_to "$(window '^<Attention>$')" Return
expect "page idle after No" "Stand-by" --text 1004
[ "$(cat "$table")" = "older table" ] || fail "the table changed after No"

# Again, and Yes: Tab from No to Yes, Enter.
click_on 1003
expect "overwrite question" "<Attention>|Data already exists.
Would you like to overwrite?|Yes,No|No" --box
key_to "$(window '^<Attention>$')" Tab Return

# The run: the status line moves until the success message, closed with Enter.
for _ in $(seq 100); do
  status=$(probe --text 1004 || true)
  case "$status" in \[*\]\ *%) echo "ok: status line '$status'"; break ;; esac
  sleep 0.1
done
case "$status" in \[*\]\ *%) ;; *) fail "no moving status line (last '$status')" ;; esac
expect "success message" "<Attention>|Correction values were created successfully.|OK|OK" --box
key_to "$(window '^<Attention>$')" Return

# Idle again with the focus on Create; Tab to Quit and Space end the program.
expect "focus after the run" 1003 --focus
key_to "$frame" Tab
expect "focus on Quit" 1005 --focus
key_to "$frame" space
set +e
wait "$app_pid"
code=$?
set -e
app_pid=""
[ "$code" = 1 ] || fail "exit code $code, wanted 1"
echo "ok: exit code 1"
cmp "$work/table.bin" "$table" || fail "the table file differs from the simulator's table"
echo "ok: the table holds the simulator's $(stat -c %s "$table") bytes"
grep -q "^PATH=$(echo "Z:$table" | tr / '\\' | sed 's/\\/\\\\/g')" "$work/VRNCreator.ini" || fail "DATA_PATH does not name the table"
echo "ok: DATA_PATH names the table"
