#!/usr/bin/env bash
# Names the functions in the Wine backtraces of a test output. Our programs carry no
# debug information, so a crash's backtrace gives module offsets only: a frame
# "in e2e_creation_trust (+0x78d26)" whose module is a program or DLL of BUILD_DIR gets
# "[function+0xoffset]" appended, from the program's own symbol table. Lines without
# such a frame pass unchanged.
#   symbolize.sh BUILD_DIR < output > output
set -euo pipefail
build=$1
text=$(cat)
nm=$(command -v x86_64-w64-mingw32-nm || true)
objdump=$(command -v x86_64-w64-mingw32-objdump || true)
if [ -z "$nm" ] || [ -z "$objdump" ] || ! grep -q 'in [A-Za-z0-9_.-]* (+0x[0-9a-fA-F]*)' <<<"$text"; then
  printf '%s\n' "$text"
  exit 0
fi
tables=$(mktemp -d)
trap 'rm -rf "$tables"' EXIT
# One symbol table per module met: "address name" lines of its functions, addresses as
# fixed-width hex so that they compare as strings, and the image base in "base".
for module in $(grep -o 'in [A-Za-z0-9_.-]* (+0x' <<<"$text" | sed 's/^in //; s/ (+0x$//' | sort -u); do
  file=$(find "$build" \( -name "$module.exe" -o -name "$module.dll" -o -name "$module" \) -type f | head -1)
  [ -n "$file" ] || continue
  "$objdump" -p "$file" | awk '/^ImageBase/ { print $2 }' >"$tables/$module.base"
  "$nm" -C --defined-only "$file" | awk '$2 ~ /^[tT]$/ && $3 !~ /^\./ { $2 = ""; print }' | LC_ALL=C sort >"$tables/$module.sym"
done
while IFS= read -r line; do
  if [[ $line =~ in\ ([A-Za-z0-9_.-]+)\ \(\+0x([0-9a-fA-F]+)\) ]] && [ -s "$tables/${BASH_REMATCH[1]}.sym" ]; then
    module=${BASH_REMATCH[1]} offset=$((16#${BASH_REMATCH[2]}))
    base=$(cat "$tables/$module.base")
    width=$(head -1 "$tables/$module.sym" | awk '{ print length($1) }')
    target=$(printf '%0*x' "$width" $((16#$base + offset)))
    found=$(awk -v t="$target" '$1 "" <= t "" { last = $0 } $1 "" > t "" { exit } END { print last }' "$tables/$module.sym")
    if [ -n "$found" ]; then
      start=${found%% *} name=${found#* }
      name=${name# }
      line="$line [$name+0x$(printf '%x' $((16#$target - 16#$start)))]"
    fi
  fi
  printf '%s\n' "$line"
done <<<"$text"
