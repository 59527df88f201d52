#!/usr/bin/env bash
# Installs what the build, the demo, the tests, the benchmarks, the packaging (and its
# signing) and the static analysis need on a Debian 12 machine. Safe to run again: it only
# calls apt-get when something is missing.
set -euo pipefail

# Every program the scripts and the build call, with the package that brings it. Programs
# of Debian's essential set (bash, coreutils, grep, sed, mawk, diffutils, util-linux,
# libc-bin for iconv and localedef) are there on every Debian and are not listed.
programs=(
  cmake:cmake
  ninja:ninja-build
  x86_64-w64-mingw32-g++-posix:g++-mingw-w64-x86-64-posix
  i686-w64-mingw32-g++-posix:g++-mingw-w64-i686-posix
  x86_64-w64-mingw32-windres:binutils-mingw-w64-x86-64
  i686-w64-mingw32-windres:binutils-mingw-w64-i686
  x86_64-w64-mingw32-windmc:binutils-mingw-w64-x86-64
  i686-w64-mingw32-windmc:binutils-mingw-w64-i686
  wine:wine
  /usr/lib/wine/wine64:wine64
  /usr/lib/wine/wine:wine32:i386
  Xvfb:xvfb
  xdotool:xdotool
  xdpyinfo:x11-utils
  xwininfo:x11-utils
  convert:imagemagick
  import:imagemagick
  makensis:nsis
  free:procps
  /usr/bin/python3:python3
  git:git
  osslsigncode:osslsigncode
  openssl:openssl
  clang-tidy-14:clang-tidy-14
  cppcheck:cppcheck
)
# Packages that bring no program the scripts call by name: fonts, test sources, locales,
# and the Markdown reader that renders the guides (scripts/render-guides.py).
packages=(mingw-w64 fonts-wine fonts-ipafont-gothic fonts-liberation googletest locales python3-markdown-it)

have_pkg() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
have_program() { case "$1" in /*) [ -x "$1" ] ;; *) command -v "$1" >/dev/null 2>&1 ;; esac; }

need=()
add() { local p; for p in "${need[@]}"; do [ "$p" = "$1" ] && return 0; done; need+=("$1"); }
for entry in "${programs[@]}"; do
  program=${entry%%:*} package=${entry#*:}
  have_program "$program" && have_pkg "$package" || add "$package"
done
for package in "${packages[@]}"; do have_pkg "$package" || add "$package"; done

if [ ${#need[@]} -gt 0 ]; then
  echo "setup: installing ${need[*]}"
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
fi
for entry in "${programs[@]}"; do
  have_program "${entry%%:*}" || { echo "setup: ${entry%%:*} is still missing" >&2; exit 1; }
done

# Wine passes the locale to the programs it runs; the Japanese tests need it generated.
if ! locale -a 2>/dev/null | grep -qi '^ja_JP.utf8$'; then
  localedef -i ja_JP -f UTF-8 ja_JP.UTF-8 >/dev/null 2>&1 || true
fi
if ! locale -a 2>/dev/null | grep -qi '^en_US.utf8$'; then
  localedef -i en_US -f UTF-8 en_US.UTF-8 >/dev/null 2>&1 || true
fi
