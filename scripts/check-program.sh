#!/bin/sh
# Checks a built VRNCreator.exe (or VRNCheck.exe) without running it:
#   check-program.sh OBJDUMP PROGRAM.exe TESTHOOKS.cpp
# - it imports only DLLs of the allow-list below: system DLLs that Windows loads from the
#   system folder whatever lies beside the program (known DLLs). Any other DLL would be
#   searched for beside the elevated program first; take it from the system folder by its
#   full path instead (framework/SystemDll.h).
# - it holds none of the test hooks' names (the names TESTHOOKS.cpp reads), in ANSI or
#   UTF-16: the shipped program reads no test hook.
set -u
objdump=$1 exe=$2 hooks=$3
allowed="advapi32.dll comdlg32.dll gdi32.dll kernel32.dll msvcrt.dll ole32.dll oleaut32.dll shell32.dll shlwapi.dll user32.dll"
fail=0
imports=$("$objdump" -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z')
if [ -z "$imports" ]; then
  echo "no import list read from $exe"
  exit 1
fi
for dll in $imports; do
  case " $allowed " in
    *" $dll "*) ;;
    *) echo "imports a DLL outside the allow-list: $dll"; fail=1 ;;
  esac
done
names=$(sed -n 's/.*return "\(VRN_[A-Z0-9_]*\)".*/\1/p' "$hooks")
if [ -z "$names" ]; then
  echo "no hook names found in $hooks"
  exit 1
fi
for name in $names; do
  if LC_ALL=C grep -q -a "$name" "$exe" || LC_ALL=C grep -q -a -P "$(printf '%s' "$name" | sed 's/./&\\x00/g')" "$exe"; then
    echo "holds the test hook's name: $name"
    fail=1
  fi
done
[ $fail -eq 0 ] && echo "$exe: imports ($(echo $imports)) and no test hook"
exit $fail
