#!/bin/sh
# Signs a Windows program in place (Authenticode, SHA-256) with osslsigncode:
#   sign-file.sh FILE DESCRIPTION
# The certificate comes from the environment: VRN_SIGN_PFX (a PKCS#12 file),
# VRN_SIGN_PASSWORD_FILE (the file holding its password, which osslsigncode reads itself:
# the password is on no command line and in no output), VRN_SIGN_TIMESTAMP_URL (an RFC 3161
# time-stamp server, optional), VRN_OSSLSIGNCODE (the tool, default osslsigncode).
# The build calls it through build/<arch>/sign-file (cmake/Release.cmake), which sets them.
# When signing fails, FILE is removed: no unsigned file passes for a signed one, and the
# next build makes it again.
set -u
file=$1 description=$2
tool=${VRN_OSSLSIGNCODE:-osslsigncode}
signed="$file.signing"
rm -f "$signed"
set -- sign -pkcs12 "$VRN_SIGN_PFX" -readpass "$VRN_SIGN_PASSWORD_FILE" -h sha256 -n "$description"
[ -n "${VRN_SIGN_TIMESTAMP_URL:-}" ] && set -- "$@" -ts "$VRN_SIGN_TIMESTAMP_URL"
# Its output ("Succeeded") is shown only when it fails.
# The signed file keeps the unsigned one's permissions.
if output=$("$tool" "$@" -in "$file" -out "$signed" 2>&1) &&
   chmod "$(stat -c %a "$file")" "$signed" && mv -f "$signed" "$file"; then
  exit 0
fi
printf '%s\n' "$output" >&2
rm -f "$signed" "$file"
echo "sign-file: signing $file failed; the unsigned file is removed" >&2
exit 1
