#!/bin/sh
# The include check (scripts/check-includes.sh) passes on a copy of the tree's sources and
# fails, naming the offending include or folder, for each kind of violation planted into
# that copy in turn.
#
#   tests/unit/include_check_violations.sh SOURCE_DIR
set -eu
src=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Just the sources: the check reads nothing else.
(cd "$src" && find . \( -name build -o -name 'build-*' -o -name out -o -name '.?*' \) -prune -o \
    \( -name '*.h' -o -name '*.cpp' -o -name '*.c' -o -name '*.rc' \) -print | tar -cf - -T -) | tar -xf - -C "$scratch"
check="$src/scripts/check-includes.sh"

failed=0
if ! out=$(sh "$check" "$scratch" 2>&1); then
    echo "FAIL: the clean tree does not pass:"
    echo "$out"
    failed=1
fi

# plant FILE LINE EXPECTED: FILE (relative) gets LINE; the check must fail printing EXPECTED.
plant() {
    mkdir -p "$scratch/$(dirname "$1")"
    printf '%s\n' "$2" > "$scratch/$1"
    if out=$(sh "$check" "$scratch" 2>&1); then
        echo "FAIL: $1 with '$2' passes the check"
        failed=1
    elif ! printf '%s\n' "$out" | grep -qF "$3"; then
        echo "FAIL: $1 with '$2' fails without naming '$3':"
        echo "$out"
        failed=1
    else
        echo "ok: $1: $(printf '%s\n' "$out" | grep -F "$3")"
    fi
    rm -f "$scratch/$1"
}

plant settings/Planted.cpp '#include "creation/CreatorDlg.h"' 'settings/Planted.cpp:1: #include "creation/CreatorDlg.h"'
plant creation/Planted.h '#include "settings/SelectDlg.h"' 'creation/Planted.h:1: #include "settings/SelectDlg.h"'
plant log/Planted.cpp '#include "ui/Texts.h"' 'log/Planted.cpp:1: #include "ui/Texts.h"'
plant framework/Planted.h '#include "log/LogMgr.h"' 'framework/Planted.h:1: #include "log/LogMgr.h"'
plant framework/Planted.cpp '#include "folders/DataRoot.h"' 'framework/Planted.cpp:1: #include "folders/DataRoot.h"'
plant ui/Planted.cpp '#include "app/VRNCreatorApp.h"' 'ui/Planted.cpp:1: #include "app/VRNCreatorApp.h"'
plant newlayer/Thing.cpp '#include "framework/Win.h"' 'The folder newlayer/ holds sources but has no rank'
rmdir "$scratch/newlayer"
exit $failed
