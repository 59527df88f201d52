#!/bin/sh
# Checks that the program's folders depend on each other one way only, downward. Every
# top-level folder that holds sources (.h, .cpp, .c, .rc) has a rank below; an
# `#include "<folder>/..."` from one folder into another of an equal or higher rank fails
# the check (page to page, log/ or framework/ upward, app/ into ui/ ...), and so does a
# folder with sources and no rank. It prints every offence and exits with 1.
#
#   scripts/check-includes.sh [source folder]     (default: the folder above this script)
#
# The ranks are those of cmake/layers.txt beside this script (the layers of
# docs/architecture.md); a new folder gets its line there.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
list=$here/../cmake/layers.txt
root=${1:-$here/..}
cd "$root"

# "<folder>:<rank> ..." of every line of the list.
ranks=$(sed 's/#.*//' "$list" | awk 'NF >= 2 { printf "%s%s:%s", sep, $1, $2; sep = " " }')
if [ -z "$ranks" ]; then
    echo "No folder ranks read from $list."
    exit 1
fi

# The top-level folders with sources; build outputs and hidden folders are none of them.
folders=$(for dir in */; do
    dir=${dir%/}
    case $dir in build | build-* | out) continue ;; esac
    [ -f "$dir/CMakeCache.txt" ] && continue
    if [ -n "$(find "$dir" \( -name '*.h' -o -name '*.cpp' -o -name '*.c' -o -name '*.rc' \) -print | head -n 1)" ]; then
        echo "$dir"
    fi
done)

# One line per include of a top-level folder: "<file>:<line>:<include>".
includes=$(for dir in $folders; do
    find "$dir" \( -name '*.h' -o -name '*.cpp' -o -name '*.c' -o -name '*.rc' \) -print
done | sort | xargs grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<][A-Za-z0-9_]+/' /dev/null 2>/dev/null) || true

printf '%s\n' "$includes" | awk -v ranks="$ranks" -v folders="$(echo $folders)" '
    BEGIN {
        n = split(ranks, r, " ")
        for (i = 1; i <= n; i++) { split(r[i], kv, ":"); rank[kv[1]] = kv[2] + 0 }
        k = split(folders, f, " ")
        bad = 0
        for (i = 1; i <= k; i++) {
            present[f[i]] = 1
            if (!(f[i] in rank)) {
                print "The folder " f[i] "/ holds sources but has no rank: give it its line in cmake/layers.txt."
                bad = 1
            }
        }
    }
    NF > 0 {
        file = $0; sub(/:.*/, "", file)
        rest = substr($0, length(file) + 2)
        line = rest; sub(/:.*/, "", line)
        text = substr(rest, length(line) + 2)
        from = file; sub(/\/.*/, "", from)
        to = text; sub(/^[^"<]*["<]/, "", to); sub(/\/.*/, "", to)
        if (from == to || !(to in present) || !(from in rank) || !(to in rank)) next
        if (rank[to] >= rank[from]) {
            print "Include into an equal or higher layer: " from "/ (" rank[from] ") -> " to "/ (" rank[to] ")  " file ":" line ": " text
            bad = 1
        }
    }
    END {
        if (bad) exit 1
        print "Every include goes down the layers (" ranks ")."
    }'
