#!/usr/bin/env bash
# Makes an installation medium for Soramame in DIR: the installer kestrova2 (with the speech
# library libSoundp.so when it is built), the product folder "ソラマメ会計" (Shortcut.ini and
# Program/ with the programs, seed files, dictionary folder and help pages) and setupteigi.dat.
#
#   bash scripts/medium.sh DIR
#
# The build folder is $SORAMAME_BUILD_DIR (default: build/ in the repository); the programs are
# built there first unless MEDIUM_NO_BUILD=1. Running DIR/kestrova2 then installs from it.
set -euo pipefail

if [ $# -ne 1 ] || [ -z "$1" ]; then
    echo "usage: bash scripts/medium.sh DIR" >&2
    exit 2
fi
SRC="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${SORAMAME_BUILD_DIR:-$SRC/build}"
OUT="$1"

if [ "${MEDIUM_NO_BUILD:-0}" != "1" ]; then
    if [ ! -f "$BUILD/CMakeCache.txt" ]; then
        cmake -S "$SRC" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo
    fi
    cmake --build "$BUILD" -j2 --target soramame soramame-cli kestrova2 kestrova-medium
fi
for prog in soramame soramame-cli kestrova2 kestrova-medium; do
    if [ ! -x "$BUILD/$prog" ]; then
        echo "medium.sh: $BUILD/$prog is not built" >&2
        exit 1
    fi
done

mkdir -p "$OUT"
"$BUILD/kestrova-medium" "$OUT" "$BUILD" "$SRC"
cp -f "$BUILD/kestrova2" "$OUT/"
for lib in "$BUILD"/libSoundp.so "$BUILD"/setup/speech/libSoundp.so; do
    if [ -f "$lib" ]; then
        cp -f "$lib" "$OUT/"
        break
    fi
done
echo "medium ready: $OUT"
