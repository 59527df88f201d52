#!/usr/bin/env bash
# Builds the program and its tests for 32-bit and 64-bit Windows and runs every test
# under Wine, on a private X display. Installs what it needs first.
#   scripts/test.sh [ctest arguments...]     e.g. scripts/test.sh -R settings
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh"
cd "$root"

for arch in x64 x86; do
  cmake -S . -B "build/$arch" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DVRN_ARCH=$arch >/dev/null
done
# One build after the other: the machine has two cores and each build uses both.
for arch in x64 x86; do
  cmake --build "build/$arch"
done

source "$root/scripts/xvfb.sh"

# Each architecture has its own Wine prefix and its own X display, so the two runs go
# side by side without sharing windows, focus or the single-instance lock.
run_arch() {
  local arch=$1; shift
  local base=90; [ "$arch" = x86 ] && base=120
  VRN_PRIVATE_DISPLAY=1 VRN_DISPLAY_BASE=$base start_private_display
  trap stop_private_display EXIT
  cd "build/$arch" && ctest --output-on-failure -j2 "$@"
}
status=0
# 32-bit Windows programs need Wine's 32-bit loader, which some kernels cannot run
# (no 32-bit system calls in the VM): then the x86 build is still made and checked
# for warnings and errors, but its tests cannot run here.
if /usr/lib/wine/wine --version >/dev/null 2>&1; then
  ( run_arch x86 "$@" > build/x86/ctest.log 2>&1 ) & x86_pid=$!
else
  echo "test: x86 built; its tests are skipped: this machine cannot run 32-bit programs ($(/usr/lib/wine/wine --version 2>&1 | head -1))"
  x86_pid=
fi
( run_arch x64 "$@" ) || status=1
if [ -n "$x86_pid" ]; then
  wait $x86_pid || status=1
  cat build/x86/ctest.log
fi
exit $status
