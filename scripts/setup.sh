#!/usr/bin/env bash
# Installs what the build, the demo and the tests need on a Debian machine.
# Safe to run again: it only calls apt-get when something is missing.
set -euo pipefail

need=()
have_pkg() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }

pkgs=(cmake ninja-build mingw-w64 g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix
      wine wine64 wine32:i386 xvfb xdotool x11-utils fonts-wine fonts-ipafont-gothic fonts-liberation
      imagemagick nsis locales zip googletest)
for p in "${pkgs[@]}"; do have_pkg "$p" || need+=("$p"); done

if [ ${#need[@]} -gt 0 ]; then
  echo "setup: installing ${need[*]}"
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
fi

# Wine passes the locale to the programs it runs; the Japanese tests need it generated.
if ! locale -a 2>/dev/null | grep -qi '^ja_JP.utf8$'; then
  localedef -i ja_JP -f UTF-8 ja_JP.UTF-8 >/dev/null 2>&1 || true
fi
if ! locale -a 2>/dev/null | grep -qi '^en_US.utf8$'; then
  localedef -i en_US -f UTF-8 en_US.UTF-8 >/dev/null 2>&1 || true
fi
