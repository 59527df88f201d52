#!/bin/sh
# Checks that the program's folders depend on each other one way only: no chain of
# #include lines may lead from one of app/, ui/, settings/, creation/, checker/ back to itself.
# On a cycle it prints every include that takes part in it and exits with 1.
#
#   scripts/check-includes.sh [source folder]     (default: the folder above this script)
#
# The layers it keeps: framework/ and log/ <- ui/ <- settings/, creation/ <- app/ <- checker/
# (see docs/architecture.md).
set -eu
root=${1:-$(dirname "$0")/..}
cd "$root"
folders="app ui settings creation checker"

# One line per include between two different folders: "<from> <to> <file>:<line>: <include>".
edges=$(for dir in $folders; do
    find "$dir" -name '*.h' -o -name '*.cpp' 2>/dev/null
done | sort | xargs grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"(app|ui|settings|creation|checker)/' 2>/dev/null |
    awk -F: '{
        file = $1; line = $2; text = substr($0, length(file) + length(line) + 3)
        from = file; sub(/\/.*/, "", from)
        to = text; sub(/^[^"]*"/, "", to); sub(/\/.*/, "", to)
        if (from != to) print from, to, file ":" line ": " text
    }') || true

printf '%s\n' "$edges" | awk -v folders="$folders" '
    NF >= 3 { reach[$1, $2] = 1; from[NR] = $1; to[NR] = $2; line[NR] = $0; n = NR }
    END {
        k = split(folders, f, " ")
        # Which folder reaches which, through any chain of includes.
        for (m = 1; m <= k; m++) for (i = 1; i <= k; i++) for (j = 1; j <= k; j++)
            if (reach[f[i], f[m]] && reach[f[m], f[j]]) reach[f[i], f[j]] = 1
        bad = 0
        for (e = 1; e <= n; e++) {
            if (!(e in line)) continue
            if (reach[to[e], from[e]]) {
                if (!bad) print "Include cycle between the folders " folders ":"
                bad = 1
                rest = line[e]; sub(/^[^ ]+ [^ ]+ /, "", rest)
                print "  " from[e] "/ -> " to[e] "/  " rest
            }
        }
        if (bad) exit 1
        print "No include cycle between " folders "."
    }'
