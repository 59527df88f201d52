#!/usr/bin/env bash
# scripts/symbolize.sh on a backtrace that points into a program of this build: the frame
# in the program gets the name of the function it lies in, a frame in a module the build
# does not have and the other lines stay as they are. No Wine.
#   symbolize_check.sh <source folder> <a program of the build>
set -euo pipefail
src=$1 exe=$2
name=$(basename "$exe" .exe)
base=$(x86_64-w64-mingw32-objdump -p "$exe" | awk '/^ImageBase/ { print $2 }')
main=$(x86_64-w64-mingw32-nm --defined-only "$exe" | awk '($3 == "main" || $3 == "_main") && !n++ { print $1 }')
offset=$(printf '%x' $((16#$main - 16#$base + 0x11)))
got=$(printf 'Backtrace:\n  4 0x1 in %s (+0x%s) (0x0)\n  5 0x2 in kernel32 (+0x1234) (0x0)\n' "$name" "$offset" |
      "$src/scripts/symbolize.sh" "$(dirname "$exe")")
want=$(printf 'Backtrace:\n  4 0x1 in %s (+0x%s) (0x0) [main+0x11]\n  5 0x2 in kernel32 (+0x1234) (0x0)\n' "$name" "$offset")
if [ "$got" != "$want" ]; then
  printf 'symbolize_check: got\n%s\nwanted\n%s\n' "$got" "$want"
  exit 1
fi
echo "symbolize_check: passed"
