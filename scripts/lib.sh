# shellcheck shell=bash
# What the scripts share, said once (sourced, never run):
#   source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
# Sets `root` (the checkout) and loads the X display helpers (xvfb.sh).

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/xvfb.sh"

# vrn_configure BUILD ARCH: configures the build folder BUILD for ARCH (x86 or x64) with
# the MinGW-w64 toolchain; quiet.
vrn_configure() {
  (cd "$root" && cmake -S . -B "$1" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DVRN_ARCH="$2" >/dev/null)
}

# vrn_configure_once BUILD ARCH: the same, only when BUILD has not been configured yet
# (a folder configured before keeps its settings).
vrn_configure_once() {
  [ -f "$1/CMakeCache.txt" ] || vrn_configure "$@"
}

# vrn_out_dir BUILD: the staged program folder of the build folder BUILD (out/<arch>).
vrn_out_dir() {
  sed -n 's/^VRN_OUT_DIR:PATH=//p' "$1/CMakeCache.txt"
}

# Wine's server; the loaders are vrn_loader's.
vrn_wineserver=/usr/lib/wine/wineserver

# vrn_wine_env PREFIX [WINEDEBUG]: exports the environment every Wine run of the project
# uses: the prefix, Wine's debug channels (default: none), and no Mono or Gecko.
vrn_wine_env() {
  export WINEPREFIX="$1" WINEDEBUG="${2:--all}" WINEDLLOVERRIDES="mscoree,mshtml="
}

# vrn_wine_prepare: makes the prefix $WINEPREFIX ready (scripts/wine-prefix.sh) and starts
# a persistent Wine server for it, which spares every program the server start-up (one
# may run already). Fails when the prefix cannot be made. Descriptor 9 (the prefix's
# lock) is not passed on to the server.
vrn_wine_prepare() {
  "$root/scripts/wine-prefix.sh" 9>&- || return
  "$vrn_wineserver" -p60 </dev/null >/dev/null 2>&1 9>&- || true
}

# vrn_loader ARCH: Wine's loader for programs of ARCH. The 32-bit one runs natively or,
# where the kernel refuses 32-bit programs, under qemu (see vrn_enable_x86).
vrn_loader() {
  if [ "$1" = x86 ]; then echo /usr/lib/wine/wine; else echo /usr/lib/wine/wine64; fi
}

# vrn_enable_x86: makes 32-bit programs runnable (scripts/enable-x86.sh); fails when they
# cannot run here. vrn_x86_emulated then tells whether they run under qemu.
vrn_x86_mark="$root/build/x86/.x86-emulated"
vrn_enable_x86() {
  "$root/scripts/enable-x86.sh"
}
vrn_x86_emulated() {
  [ "$(cat "$vrn_x86_mark" 2>/dev/null)" = 1 ]
}

# vrn_open_above DIR: true when a folder on DIR's path (the root excluded) is a symbolic
# link or lets every user write to it, as /tmp does. Under Wine a host folder's mode is its
# access rule and a host link a junction, and the program refuses to start below such a
# folder: its tests and its demo cannot run from a checkout there.
vrn_open_above() {
  local d=$1
  while [ -n "$d" ] && [ "$d" != / ]; do
    if [ -L "$d" ] || [ -n "$(find "$d" -maxdepth 0 -perm -o+w 2>/dev/null)" ]; then return 0; fi
    d=$(dirname "$d")
  done
  return 1
}

# vrn_hidden_above DIR: true when a folder on DIR's path has a name that starts with a dot,
# which Wine shows as hidden: Wine's folder browser cannot open on a folder below a hidden
# one, and the tests of Browse open it on their staged folders.
vrn_hidden_above() {
  case "$1/" in */.*) return 0 ;; *) return 1 ;; esac
}

# vrn_run_from_safe_copy SCRIPT [ARGS...]: when the checkout lies below such a folder (or
# a hidden one), copies it (without build/ and out/, which the copy keeps of its own) to a
# folder of this account's home and runs SCRIPT of the copy with ARGS instead; returns when
# the checkout can be used where it is.
vrn_run_from_safe_copy() {
  vrn_open_above "$root" || vrn_hidden_above "$root" || return 0
  local safe
  safe="${HOME:-/root}/vrncreator-checkouts/checkout-$(printf '%s' "$root" | cksum | cut -d' ' -f1)"
  if vrn_open_above "$safe" || vrn_hidden_above "$safe"; then
    echo "${1##*/}: $root and $safe lie below a folder every user may change, a link or a hidden folder; the program refuses to start there or its folder browser cannot open there" >&2
    exit 2
  fi
  echo "${1##*/}: $root lies below a folder every user may change, a link or a hidden folder (where the program refuses to start or its folder browser cannot open); running from a copy in $safe"
  mkdir -p "$safe"
  find "$safe" -mindepth 1 -maxdepth 1 ! -name build ! -name out -exec rm -rf {} +
  tar -C "$root" --exclude=./build --exclude=./out -cf - . | tar -C "$safe" -xf -
  exec "$safe/$1" "${@:2}"
}
