#!/usr/bin/env bash
# One complete correction value creation by the keyboard alone, with real key presses on
# the X display (xdotool), as an engineer without a mouse meets the program, and what a
# screen reader is told on the way: the machine type entry (its field named by its label,
# Tab over Next and Quit, Enter for its default button Next), the settings page (each
# field named, Tab in reading order, Shift+Tab back, Space on the focused Next), the
# creation page (the same, Enter in the folder field does nothing, Enter and Space on
# Create), the
# overwrite question answered No with Enter (No is preselected) and Yes with Tab and
# Enter, Escape during the run (nothing happens), the status field's changes heard from
# outside the program, the success message read through the accessibility layer and
# closed with Enter, Tab to Quit and Enter. The program's focus, texts and accessible
# names are read with demo_walkthrough's probes.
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
heard="$work/heard.txt"

app_pid="" listen_pid=""
fail() {
  echo "FAILED: $*" >&2
  echo "--- program output" >&2
  cat "$log" >&2 || true
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
  [ -n "$listen_pid" ] && kill "$listen_pid" 2>/dev/null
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
# tabs WINDOW ID...: for each ID, Tab once and expect the focus on it.
tabs() {
  local wid=$1 id
  shift
  for id in "$@"; do
    key_to "$wid" Tab
    expect "focus after Tab" "$id" --focus
  done
}
# named ID NAME: the control's accessible name is NAME. Wine's accessibility layer names
# an edit field by the label before it; for a list it gives the chosen item, so a list's
# name is read where the layer takes it on Windows, the visible label right before it.
named() {
  expect "name of $1" "$2" --name "$1"
}
labelled() {
  expect "label of $1" "$2" --label "$1"
}

# A start without a machine type: the entry dialog asks for it, its focus in the field.
(cd "$work" && exec env VRN_PHASE_PAUSE_MS=0 "$loader" VRNCreator.exe </dev/null >"$log" 2>&1) &
app_pid=$!
entry=$(window "Input Machine Type Name")
expect "focus in the entry" 1016 --focus
named 1016 "Machine Type Name"
tabs "$entry" 1007 1008 1016
xdotool windowfocus --sync "$entry" type --delay 60 VRN-DEMO
expect "machine type" VRN-DEMO --text 1016
expect "Next is the entry's default button" 1 --default 1007
key_to "$entry" Return

# Settings page: every row offered (an interactive start); the serial number field has
# the focus, Tab goes down the rows to Next and Quit and round, Shift+Tab goes back.
frame=$(window "Correction Value Creation")
expect "focus on the settings page" 1000 --focus
named 1000 "Serial Number"
labelled 1005 "Scanner"
labelled 1006 "Chart Width"
labelled 1018 "Print Mode"
labelled 1013 "Language"
xdotool windowfocus --sync "$frame" type --delay 60 12345678
expect "serial number" 12345678 --text 1000
tabs "$frame" 1005 1006 1018 1013 1007 1008 1000 1005 1006 1018 1013 1007 1008
key_to "$frame" shift+Tab
expect "focus after Shift+Tab" 1007 --focus
expect "Next is the default button" 1 --default 1007
# Space on the focused Next (Enter there: e2e_keyboard_enter).
key_to "$frame" space

# Creation page: the folder field has the focus; Tab goes Browse, Create, Quit, then
# round through the print mode field (the first in reading order) to the folder.
expect "creation page" 12345678 --text 1000
expect "focus on the creation page" 1001 --focus
expect "settings page hidden" "" --text 1007
expect "destination folder" "$(echo "Z:$work" | tr / '\\')" --text 1001
named 1000 "Serial Number"
named 1019 "Print Mode"
named 1001 "Destination Folder"
# The status field is named by its label, which carries the simulator's mark here.
status_label=$(probe --text 1014)
case "$status_label" in Status*) ;; *) fail "status label '$status_label'" ;; esac
named 1004 "$status_label"
tabs "$frame" 1002 1003 1005 1019 1001
# Enter in the folder field is no OK: the page stays.
key_to "$frame" Return
sleep 0.5
expect "page after Enter" 12345678 --text 1000
expect "focus after Enter" 1001 --focus

# Create by Enter (Wine hands Enter on a page's button to the frame, which passes it to
# the page): the table exists, and Enter keeps the preselected No; the question's text is
# what the accessibility layer reads of it.
tabs "$frame" 1002 1003
key_to "$frame" Return
expect "overwrite question" "<Attention>|Data already exists.
Would you like to overwrite?|Yes,No|No" --box
expect "question read" "Data already exists.
Would you like to overwrite?" --box-read
expect "No is the default button" 1 --default 1016
key_to "$(window '^<Attention>$')" Return
expect "page idle after No" "Stand-by" --text 1004
[ "$(cat "$table")" = "older table" ] || fail "the table changed after No"
expect "focus back on Create" 1003 --focus

# A screen reader listening from outside the program, then Create again by Space, and
# Yes: Tab from No to Yes, Enter.
("$loader" "$probe_exe" --listen "$(echo "Z:$heard" | tr / '\\')" </dev/null >/dev/null 2>&1) &
listen_pid=$!
for _ in $(seq 75); do grep -q '^listening' "$heard" 2>/dev/null && break; sleep 0.2; done
grep -q '^listening' "$heard" 2>/dev/null || fail "the listener did not start"
key_to "$frame" space
expect "overwrite question" "<Attention>|Data already exists.
Would you like to overwrite?|Yes,No|No" --box
key_to "$(window '^<Attention>$')" Tab Return

# The run: the status line moves; Escape does nothing (no question, the run goes on)
# until the success message, read through the accessibility layer, closed with Enter.
for _ in $(seq 100); do
  status=$(probe --text 1004 || true)
  case "$status" in \[*\]\ *%) echo "ok: status line '$status'"; break ;; esac
  sleep 0.1
done
case "$status" in \[*\]\ *%) ;; *) fail "no moving status line (last '$status')" ;; esac
key_to "$frame" Escape
expect "success message" "<Attention>|Correction values were created successfully.|OK|OK" --box
expect "success message read" "Correction values were created successfully." --box-read
key_to "$(window '^<Attention>$')" Return

# Idle again with the focus on Create; Tab to Quit and Enter end the program.
expect "focus after the run" 1003 --focus
tabs "$frame" 1005
key_to "$frame" Return
set +e
wait "$app_pid"
code=$?
wait "$listen_pid"
set -e
app_pid="" listen_pid=""
[ "$code" = 1 ] || fail "exit code $code, wanted 1"
echo "ok: exit code 1"
cmp "$work/table.bin" "$table" || fail "the table file differs from the simulator's table"
echo "ok: the table holds the simulator's $(stat -c %s "$table") bytes"
grep -q "^PATH=$(echo "Z:$table" | tr / '\\' | sed 's/\\/\\\\/g')" "$work/VRNCreator.ini" || fail "DATA_PATH does not name the table"
echo "ok: DATA_PATH names the table"
# The listener heard the status field change during the run: a busy line and the
# Stand-by at its end.
grep -q '^\[.*\] .* %$' "$heard" || fail "no busy status heard: $(tr '\n' '|' <"$heard")"
grep -q '^Stand-by$' "$heard" || fail "no Stand-by heard: $(tr '\n' '|' <"$heard")"
echo "ok: status changes heard: $(grep -c . "$heard") lines"
