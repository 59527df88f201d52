#!/usr/bin/env bash
# Makes Wine's 32-bit loader runnable, and says how: exit 0 when 32-bit programs can run
# (writes build/x86/.x86-emulated, read by vrn_x86_emulated of lib.sh: 0 native, 1 under
# qemu), 1 when they cannot.
# Where the kernel refuses 32-bit programs ("Exec format error"), it installs qemu's
# user-mode emulator and registers it for 32-bit x86 programs with binfmt_misc.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
mark=$vrn_x86_mark
wine32=$(vrn_loader x86)
mkdir -p "$root/build/x86"
if "$wine32" --version >/dev/null 2>&1; then
  [ -f /proc/sys/fs/binfmt_misc/qemu-i386 ] && echo 1 >"$mark" || echo 0 >"$mark"
  exit 0
fi
command -v qemu-i386 >/dev/null 2>&1 ||
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends qemu-user >/dev/null 2>&1 || exit 1
[ -f /proc/sys/fs/binfmt_misc/register ] || mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc 2>/dev/null || exit 1
if [ ! -f /proc/sys/fs/binfmt_misc/qemu-i386 ]; then
  printf '%s' ':qemu-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:/usr/bin/qemu-i386:OCF' \
    >/proc/sys/fs/binfmt_misc/register 2>/dev/null || exit 1
fi
"$wine32" --version >/dev/null 2>&1 || exit 1
echo 1 >"$mark"
exit 0
