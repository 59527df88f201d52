#!/usr/bin/env bash
# The demo: builds the 64-bit program, stages a program folder with the sample
# configuration, the settings tree and the scanner simulator, and starts
# VRNCreator.exe under Wine on the current display (or on a private Xvfb when there
# is none). Installs what it needs first.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh"
cd "$root"
arch=${VRN_DEMO_ARCH:-x64}
cmake -S . -B "build/$arch" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DVRN_ARCH=$arch >/dev/null
cmake --build "build/$arch" --target stage

export WINEPREFIX="$root/build/demo-wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
"$root/scripts/wine-prefix.sh"
source "$root/scripts/xvfb.sh"
start_private_display
trap stop_private_display EXIT

loader=/usr/lib/wine/wine64
[ "$arch" = x86 ] && loader=/usr/lib/wine/wine
args=${VRN_DEMO_ARGS:-/SN=12345678 /LANG=ENGLISH /M=0 /LV=0 /TYPE=VRN-DEMO /PRT=0}
echo "demo: program folder $root/out/$arch"
echo "demo: starting VRNCreator.exe $args on display $DISPLAY"
cd "out/$arch"
set +e
# shellcheck disable=SC2086
"$loader" VRNCreator.exe $args
code=$?
set -e
echo "demo: VRNCreator.exe ended with exit code $code"
log="$WINEPREFIX/drive_c/Velmarintek/Printer/IJCommon/Log/$(date +%Y%m%d)/VRNCreator.txt"
[ -f "$log" ] && { echo "demo: last log lines ($log):"; tail -n 5 "$log"; }
