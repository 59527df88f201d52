# The common start of the screenshot scripts, sourced with the build folder (may be empty)
# and the targets to build beside the program folder:
#   source "$(dirname "${BASH_SOURCE[0]}")/screenshot-common.sh" "${1:-}" [TARGET...]
# Configures and builds when needed, prepares the Wine prefix and loads the Xvfb helpers;
# sets root, build, images (docs/images) and out (the staged program folder).
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(realpath -m "${1:-$root/build/x64}")"
shift
images="$root/docs/images"
cd "$root"

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DVRN_ARCH=x64 >/dev/null
fi
cmake --build "$build" --target stage "$@"
out="$(sed -n 's/^VRN_OUT_DIR:PATH=//p' "$build/CMakeCache.txt")"

export WINEPREFIX="$build/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
"$root/scripts/wine-prefix.sh"
source "$root/scripts/xvfb.sh"
mkdir -p "$images"
