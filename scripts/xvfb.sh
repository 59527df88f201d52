# Sourced by the scripts that show windows: a private Xvfb display when none is set
# (or when VRN_PRIVATE_DISPLAY=1 asks for one).
start_private_display() {
  if [ -n "${DISPLAY:-}" ] && [ "${VRN_PRIVATE_DISPLAY:-0}" != "1" ]; then return 0; fi
  local n
  local base=${VRN_DISPLAY_BASE:-90}
  for n in $(seq "$base" $((base + 29))); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    # A display served already, e.g. by an X server of another root (its socket is an
    # abstract one, shared, while its lock file is not): not ours to use.
    xdpyinfo -display ":$n" >/dev/null 2>&1 && continue
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    VRN_XVFB_PID=$!
    export DISPLAY=":$n"
    for _ in $(seq 50); do
      # Answered by our own server only: one that could not take the display has ended.
      kill -0 "$VRN_XVFB_PID" 2>/dev/null || break
      xdpyinfo -display "$DISPLAY" >/dev/null 2>&1 && return 0
      sleep 0.1
    done
    kill "$VRN_XVFB_PID" 2>/dev/null
  done
  echo "could not start Xvfb" >&2
  return 1
}

stop_private_display() {
  if [ -n "${VRN_XVFB_PID:-}" ]; then kill "$VRN_XVFB_PID" 2>/dev/null || true; fi
}

# x_window NAME-REGEX: waits up to 20 s for an X window whose name matches and prints its
# id; fails without output when none comes.
x_window() {
  local wid=""
  for _ in $(seq 100); do
    wid=$(xdotool search --name "$1" 2>/dev/null | head -n 1 || true)
    [ -n "$wid" ] && { echo "$wid"; return 0; }
    sleep 0.2
  done
  return 1
}
