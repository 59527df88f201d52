#!/usr/bin/env bash
# Checks the release build of one architecture: reproducible, signable, checksummed.
#   scripts/check-release.sh [--keep] BUILD          e.g. scripts/check-release.sh build/x64
# The test command runs it for each architecture (ctest <arch>.release_check).
#
# 1. Reproducible. The sources BUILD was made from (the checkout's files that git tracks
#    or does not ignore, committed or not) are copied into a scratch folder outside it
#    and built there again, later, with BUILD's time (SOURCE_DATE_EPOCH): VRNCreator.exe,
#    VRNCheck.exe, the library hosts, the simulator DLL, the zip and the setup must be the
#    same bytes, and the build must say once that it is unsigned.
# 2. Signed. A throwaway test CA and code-signing certificate are made (openssl), the
#    PKCS#12 file's password a random string in a file. The scratch build, configured with
#    them, is built again with every command shown. VRNCreator.exe, VRNCheck.exe and the
#    library hosts (built and in the zip), the setup and its uninstaller must verify against the test CA
#    (osslsigncode verify); a changed byte, or another CA, must not. The uninstaller is
#    checked as makensis packed it (osslsigncode stands in by a script that keeps a copy
#    of each file it signs) and as the setup installs it: the setup runs silently under
#    Wine in BUILD's prefix, its Uninstall.exe must be that copy, and it is uninstalled
#    again (not for x86 where 32-bit programs run under qemu: minutes). A signed program
#    must be the unsigned one and its signature; the simulator stays unsigned and
#    unchanged; the password must be nowhere in the output or in the build folder.
# 3. Checksums. SHA256SUMS beside the packages must match them (BUILD's and the scratch
#    build's, each signed or not).
# BUILD must be an unsigned build; its packages are made first when they are missing.
# --keep leaves the scratch folder (its path is shown). Exit 0 when everything holds.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

keep=0
if [ "${1:-}" = --keep ]; then keep=1; shift; fi
[ $# -eq 1 ] || { sed -n '2,3p' "$0" >&2; exit 2; }
ref=$(cd "$1" && pwd)
[ -f "$ref/CMakeCache.txt" ] || { echo "release-check: $ref is not a configured build folder" >&2; exit 2; }
# BUILD's packages are made first if they are missing or out of date (nothing to do after
# a build); that may configure it anew, with a new time, which is read below. A certificate
# in this shell's environment must not reach it.
env -u VRN_SIGN_PFX -u VRN_SIGN_PASSWORD_FILE -u VRN_SIGN_TIMESTAMP_URL \
  cmake --build "$ref" --target package_sums >/dev/null
cache() { sed -n "s/^$1:[A-Z]*=//p" "$ref/CMakeCache.txt"; }
arch=$(cache VRN_ARCH)
epoch=$(cache VRN_SOURCE_DATE_EPOCH)
src=$(cache CMAKE_HOME_DIRECTORY)
ref_out=$(dirname "$(cache VRN_OUT_DIR)")
objdump=$(cache CMAKE_OBJDUMP)
[ -n "$arch" ] && [ -n "$epoch" ] || { echo "release-check: $ref is not a configured build folder" >&2; exit 2; }
if [ -n "$(cache VRN_SIGN_PFX)" ]; then
  echo "release-check: $ref is a signed build; the check compares unsigned builds" >&2
  exit 2
fi
version=$(sed -n 's/^project(VRNCreator VERSION \([0-9.]*\).*/\1/p' "$src/CMakeLists.txt")
zip=VRNCreator-$version-$arch.zip
setup=VRNCreator-$version-$arch-setup.exe
# The programs, where a build folder keeps them.
programs=(VRNCreator.exe checker/VRNCheck.exe simulator/PVLXSim.dll)
# The library hosts: the 64-bit build carries the 32-bit host too, from its own x86 build.
hosts=(libhost/VRNHost32.exe)
[ "$arch" = x64 ] && hosts=(libhost/VRNHost64.exe libhost/VRNHost32.exe)
programs+=("${hosts[@]}")

failures=0
say() { echo "release-check: $*"; }
fail() { echo "release-check: FAILED: $*"; failures=$((failures + 1)); }
seconds() { echo $(($(date +%s) - $1)); }

scratch=$(mktemp -d "${TMPDIR:-/tmp}/vrn-release-$arch.XXXXXX")
installed=""
cleanup() {
  # An installation under Wine goes again, with its registry entries and shortcuts.
  if [ -n "$installed" ] && [ -f "$installed/Uninstall.exe" ]; then
    "$ref/wine-run" "$installed/Uninstall.exe" /S "_?=$(winpath "$installed")" >/dev/null 2>&1 || true
  fi
  rm -rf "$ref/release-install"
  if [ $keep = 1 ]; then say "scratch folder kept: $scratch"; else rm -rf "$scratch"; fi
}
trap cleanup EXIT
winpath() { local p=${1//\//\\}; echo "Z:$p"; }

# ---- 1. Reproducible -----------------------------------------------------------------
copy="$scratch/src"
mkdir -p "$copy"
(cd "$src" && git ls-files -z --cached --others --exclude-standard) |
  (cd "$src" && while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done | xargs -0 cp -P --parents -t "$copy")
b="$copy/build/$arch"
start=$(date +%s)
# Configured as the scripts configure (vrn_configure), with BUILD's time and no certificate.
if ! env -u VRN_SIGN_PFX -u VRN_SIGN_PASSWORD_FILE -u VRN_SIGN_TIMESTAMP_URL SOURCE_DATE_EPOCH="$epoch" \
     sh -c 'cmake -S "$1" -B "$2" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$1/cmake/mingw-w64.cmake" -DVRN_ARCH="$3" &&
            cmake --build "$2" --target package_sums' sh "$copy" "$b" "$arch" >"$scratch/unsigned.log" 2>&1; then
  tail -30 "$scratch/unsigned.log"
  fail "the second build failed (above)"
  exit 1
fi
say "second $arch build in $copy: $(seconds "$start") s"
notes=$(grep -c 'packages of this build are UNSIGNED' "$scratch/unsigned.log" || true)
[ "$notes" = 1 ] || fail "an unsigned build should say once that it is unsigned; it said so $notes times"

same() {  # same NAME FILE1 FILE2
  if cmp -s "$2" "$3"; then
    say "same bytes: $1"
  else
    fail "differs between the two builds: $1 ($(cmp "$2" "$3" 2>&1 | head -1); $(cmp -l "$2" "$3" 2>/dev/null | wc -l) bytes)"
    case "$1" in
      *.exe|*.dll) diff <("$objdump" -p "$2" 2>/dev/null) <("$objdump" -p "$3" 2>/dev/null) | head -10 || true ;;
    esac
  fi
}
for p in "${programs[@]}"; do same "$p" "$ref/$p" "$b/$p"; done
for p in "$zip" "$setup"; do same "$p" "$ref_out/$p" "$copy/out/$p"; done

sums_match() {  # sums_match FOLDER: this architecture's lines of FOLDER/SHA256SUMS
  local listed
  listed=$(cd "$1" && grep -E "  ($zip|$setup)\$" SHA256SUMS 2>/dev/null || true)
  if [ "$(printf '%s\n' "$listed" | grep -c .)" != 2 ]; then
    fail "$1/SHA256SUMS does not list $zip and $setup"
  elif ! (cd "$1" && printf '%s\n' "$listed" | sha256sum --check --strict --quiet); then
    fail "$1/SHA256SUMS does not match the packages"
  else
    say "SHA256SUMS matches the packages in $1"
  fi
}
sums_match "$ref_out"

# ---- 2. Signed -----------------------------------------------------------------------
cert="$scratch/cert"
mkdir -m 700 "$cert"
cat >"$cert/openssl.cnf" <<'EOF'
[req]
distinguished_name = dn
prompt = no
[dn]
CN = VRNCreator release check test CA
[ca]
basicConstraints = critical, CA:true
keyUsage = critical, keyCertSign, cRLSign
subjectKeyIdentifier = hash
[signer]
basicConstraints = critical, CA:false
keyUsage = critical, digitalSignature
extendedKeyUsage = codeSigning
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid
EOF
password="VRN-TEST-PASSWORD-$(od -An -tx1 -N12 /dev/urandom | tr -d ' \n')"
printf '%s\n' "$password" >"$cert/password"
(
  cd "$cert"
  openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 2 -config openssl.cnf -extensions ca
  openssl req -x509 -newkey rsa:2048 -nodes -keyout other.key -out other-ca.pem -days 2 -config openssl.cnf -extensions ca
  openssl req -newkey rsa:2048 -nodes -keyout signer.key -out signer.csr -subj "/CN=VRNCreator release check signer"
  openssl x509 -req -in signer.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out signer.pem -days 2 \
    -extfile openssl.cnf -extensions signer
  openssl pkcs12 -export -in signer.pem -inkey signer.key -certfile ca.pem -out signer.pfx -passout file:password
) >"$scratch/cert.log" 2>&1 || { cat "$scratch/cert.log"; fail "the test certificate could not be made"; exit 1; }

# The unsigned programs, to compare the signed ones with.
mkdir "$scratch/unsigned"
for p in "${programs[@]}"; do cp "$b/$p" "$scratch/unsigned/"; done

# osslsigncode, keeping a copy of each file it signed, named by its description.
kept="$scratch/kept"
mkdir "$kept"
cat >"$scratch/osslsigncode" <<EOF
#!/bin/sh
out= description= previous=
for a in "\$@"; do
  case "\$previous" in -out) out=\$a ;; -n) description=\$a ;; esac
  previous=\$a
done
'$(command -v osslsigncode)' "\$@" || exit
cp "\$out" "$kept/\$(printf '%s' "\$description" | tr -c 'A-Za-z0-9.-' _).exe"
EOF
chmod +x "$scratch/osslsigncode"

start=$(date +%s)
if ! VRN_SIGN_PFX="$cert/signer.pfx" VRN_SIGN_PASSWORD_FILE="$cert/password" SOURCE_DATE_EPOCH="$epoch" \
     sh -c 'cmake -DVRN_OSSLSIGNCODE="$2" "$1" && cmake --build "$1" --target package_sums -v' \
     sh "$b" "$scratch/osslsigncode" >"$scratch/signed.log" 2>&1; then
  grep -v -F -- "$password" "$scratch/signed.log" | tail -30
  fail "the signed build failed (above)"
  exit 1
fi
say "signed $arch build: $(seconds "$start") s"
grep -q 'packages of this build are UNSIGNED' "$scratch/signed.log" && fail "a signed build says it is unsigned"
# Not in the build's output (every command shown), not in any file of the build.
if grep -q -F -- "$password" "$scratch/signed.log" "$scratch/unsigned.log"; then
  fail "the certificate's password appears in the build's output"
fi
leaked=$(grep -r -l -F -- "$password" "$copy" || true)
[ -z "$leaked" ] || fail "the certificate's password is written into: $leaked"

verifies() {  # verifies NAME FILE [CA]: signed, by a certificate of the CA (the test CA)
  osslsigncode verify -CAfile "${3:-$cert/ca.pem}" -in "$2" >"$scratch/verify.log" 2>&1
}
signed() {
  if verifies "$1" "$2"; then say "signed, verified against the test CA: $1"
  else cat "$scratch/verify.log"; fail "not signed by the test certificate: $1"; fi
}
mkdir "$scratch/unzipped"
python3 -m zipfile -e "$copy/out/$zip" "$scratch/unzipped"
pkg="$scratch/unzipped/VRNCreator"
signed "VRNCreator.exe" "$b/VRNCreator.exe"
signed "VRNCheck.exe" "$b/checker/VRNCheck.exe"
signed "VRNCreator.exe in the zip" "$pkg/VRNCreator.exe"
signed "VRNCheck.exe in the zip" "$pkg/VRNCheck.exe"
for h in "${hosts[@]}"; do
  signed "${h#libhost/}" "$b/$h"
  signed "${h#libhost/} in the zip" "$pkg/${h#libhost/}"
done
signed "$setup" "$copy/out/$setup"
for f in "$b/simulator/PVLXSim.dll" "$pkg/demo/PVLXSim.dll"; do
  if verifies "simulator" "$f" || ! cmp -s "$f" "$scratch/unsigned/PVLXSim.dll"; then
    fail "the simulator was signed or changed: $f"
  fi
done
say "the simulator is unsigned and unchanged (build and zip)"

# A signed program is the unsigned one and its signature: without the signature, the
# same bytes but for the PE checksum and the zeros that align the signature.
for p in VRNCreator.exe VRNCheck.exe "${hosts[@]#libhost/}"; do
  f="$b/$p"; [ "$p" = VRNCheck.exe ] && f="$b/checker/$p"
  case $p in VRNHost*) f="$b/libhost/$p" ;; esac
  rm -f "$scratch/stripped"
  osslsigncode remove-signature -in "$f" -out "$scratch/stripped" >/dev/null 2>&1 || true
  if python3 - "$scratch/unsigned/$p" "$scratch/stripped" <<'EOF'
import struct, sys
a, b = (open(p, "rb").read() for p in sys.argv[1:])
checksum = struct.unpack_from("<I", a, 0x3C)[0] + 88
def plain(x):
    return x[:checksum] + b"\0" * 4 + x[checksum + 4:]
sys.exit(not (len(b) - len(a) < 8 and b[len(a):].count(0) == len(b) - len(a) and plain(a) == plain(b[:len(a)])))
EOF
  then say "signed $p = unsigned $p + signature"; else fail "signing changed $p beyond its signature"; fi
done

# A changed byte, or another CA, fails the verification.
for f in "$b/VRNCreator.exe" "$copy/out/$setup"; do
  cp "$f" "$scratch/tampered"
  size=$(stat -c %s "$f")
  python3 -c 'import sys; f=open(sys.argv[1], "r+b"); f.seek(int(sys.argv[2])); c=f.read(1); f.seek(-1, 1); f.write(bytes([c[0] ^ 0xFF]))' \
    "$scratch/tampered" $((size / 2))
  if verifies tampered "$scratch/tampered"; then fail "a changed byte still verifies: $(basename "$f")"
  else say "a changed byte fails the verification: $(basename "$f")"; fi
done
if verifies "another CA" "$b/VRNCreator.exe" "$cert/other-ca.pem"; then fail "VRNCreator.exe verifies against another CA"
else say "another CA does not verify VRNCreator.exe"; fi

# The uninstaller as makensis packed it into the setup, and as the setup installs it.
uninstaller=$(ls "$kept"/*uninstaller* 2>/dev/null | head -1)
if [ -z "$uninstaller" ]; then
  fail "makensis signed no uninstaller"
else
  signed "the uninstaller packed into the setup" "$uninstaller"
fi
if [ "$arch" = x86 ] && vrn_x86_emulated; then
  say "x86 programs run under qemu here: the setup is not run (the packed uninstaller is checked)"
elif [ -n "$uninstaller" ]; then
  start=$(date +%s)
  # Not below the scratch folder: the setup refuses a program folder below one that every
  # user may change, as /tmp is.
  installed="$ref/release-install/VRNCreator"
  rm -rf "$ref/release-install"
  mkdir -p "$ref/release-install"
  if "$ref/wine-run" "$copy/out/$setup" /S "/D=$(winpath "$installed")" >"$scratch/install.log" 2>&1 &&
     [ -f "$installed/Uninstall.exe" ]; then
    signed "Uninstall.exe installed by the setup" "$installed/Uninstall.exe"
    cmp -s "$installed/Uninstall.exe" "$uninstaller" ||
      fail "the installed Uninstall.exe is not the uninstaller makensis signed"
    signed "VRNCreator.exe installed by the setup" "$installed/VRNCreator.exe"
  else
    cat "$scratch/install.log"
    fail "the signed setup did not install (above)"
  fi
  "$ref/wine-run" "$installed/Uninstall.exe" /S "_?=$(winpath "$installed")" >/dev/null 2>&1 ||
    fail "the signed uninstaller failed"
  installed=""
  say "installed and uninstalled under Wine: $(seconds "$start") s"
fi

# ---- 3. Checksums of the signed packages ---------------------------------------------
sums_match "$copy/out"

if [ $failures -gt 0 ]; then
  say "$failures check(s) failed"
  exit 1
fi
say "all checks hold"
