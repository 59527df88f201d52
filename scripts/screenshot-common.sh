# The common start of the screenshot scripts, sourced with the build folder (may be empty)
# and the targets to build beside the program folder:
#   source "$(dirname "${BASH_SOURCE[0]}")/screenshot-common.sh" "${1:-}" [TARGET...]
# Configures and builds when needed, prepares the Wine prefix and loads the Xvfb helpers
# (through lib.sh); sets root, build, images (docs/images), out (the staged program
# folder) and loader (Wine's 64-bit loader).
# VRN_SCREENSHOT_DPI=144 takes the pictures on a display at 150 % (a prefix of its own),
# with "-150" at the end of each picture's name (in $scale_suffix).
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
build="$(realpath -m "${1:-$root/build/x64}")"
shift
images="$root/docs/images"
cd "$root"

vrn_configure_once "$build" x64
cmake --build "$build" --target stage VRNCreatorTestBuild "$@"
out="$(vrn_out_dir "$build")"

dpi=${VRN_SCREENSHOT_DPI:-96}
scale_suffix=""
vrn_wine_env "$build/wineprefix"
if [ "$dpi" != 96 ]; then
  scale_suffix="-$((dpi * 100 / 96))"
  export WINEPREFIX="$build/wineprefix-$dpi" VRN_LOGPIXELS=$dpi
fi
"$root/scripts/wine-prefix.sh"
loader=$(vrn_loader x64)
mkdir -p "$images"

# make_work_folder: a temporary folder $work with a copy of the staged program folder, in
# which the program runs; at exit the program of $app_pid (the one started last, if any)
# is ended, the display stopped and the folder removed.
make_work_folder() {
  work="$(mktemp -d)"
  cp -r "$out/." "$work/"
  app_pid=""
  trap remove_work_folder EXIT
}
remove_work_folder() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  stop_private_display
  rm -rf "$work"
}

# raise_title_bar X Y: without a window manager Wine does not keep an owned pop-up above
# its owner on the X screen (the Windows Z order is right): lift the mode-2 title bar, the
# window of the bar's height at the frame's corner (X, Y), as Windows shows it.
raise_title_bar() {
  local bar
  bar=$(xwininfo -root -tree | awk -v at="x$((38 * dpi / 96))+$1+$2 " 'index($0, at) {print $1; exit}')
  if [ -n "$bar" ]; then xdotool windowraise "$bar"; sleep 0.5; fi
}

# snap FILE-NAME WINDOW-ID: saves the window's area of the screen as docs/images/FILE-NAME
# (the scale's suffix goes before ".png"), its title bar raised when it has one.
snap() {
  local file="$images/${1%.png}$scale_suffix.png"
  eval "$(xdotool getwindowgeometry --shell "$2")"
  raise_title_bar "$X" "$Y"
  import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$file"
  echo "screenshot: $file (${WIDTH}x${HEIGHT})"
}
