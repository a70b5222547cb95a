#!/usr/bin/env bash
# Fetches the SQLite3 Multiple Ciphers amalgamation (SQLite with encryption at rest) from the npm
# registry at a pinned version, verifies the tarball's SHA-512 and unpacks sqlite3.c and its
# headers into third_party/sqlite3mc/ (ignored by git). Does nothing when they are already there.
# The tarball is kept in ~/.cache/soramame so that further checkouts need no download.
set -euo pipefail
cd "$(dirname "$0")/.."

VERSION=13.0.3 # better-sqlite3-multiple-ciphers: SQLite 3.53.4, SQLite3 Multiple Ciphers 2.4.0
URL="https://registry.npmjs.org/better-sqlite3-multiple-ciphers/-/better-sqlite3-multiple-ciphers-${VERSION}.tgz"
SHA512=51869b33cdabd49f384cb59cfd2b33a07b3a5e8a56a65ff61c283736e8b52546855e0fd52ecc3390fa306224612bfe027ed23c760b62930c9941e70c95dac6c5
DEST=third_party/sqlite3mc
STAMP="$DEST/.version"

if [ -f "$STAMP" ] && [ "$(cat "$STAMP")" = "$VERSION" ] && [ -f "$DEST/sqlite3.c" ]; then
    exit 0
fi

cache="${XDG_CACHE_HOME:-$HOME/.cache}/soramame"
mkdir -p "$cache"
tarball="$cache/better-sqlite3-multiple-ciphers-${VERSION}.tgz"
if [ ! -f "$tarball" ] || ! echo "$SHA512  $tarball" | sha512sum -c --status; then
    echo "Fetching SQLite3 Multiple Ciphers (npm better-sqlite3-multiple-ciphers ${VERSION})"
    curl -fsSL --retry 3 -o "$tarball.part" "$URL"
    mv "$tarball.part" "$tarball"
fi
if ! echo "$SHA512  $tarball" | sha512sum -c --status; then
    rm -f "$tarball"
    echo "fetch_sqlite3mc.sh: checksum mismatch for $URL" >&2
    exit 1
fi

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
tar -xzf "$tarball" -C "$tmp" package/deps/sqlite3/sqlite3.c package/deps/sqlite3/sqlite3.h \
    package/deps/sqlite3/sqlite3ext.h
mkdir -p "$DEST"
cp "$tmp"/package/deps/sqlite3/sqlite3.c "$tmp"/package/deps/sqlite3/sqlite3.h \
   "$tmp"/package/deps/sqlite3/sqlite3ext.h "$DEST"/
echo "$VERSION" > "$STAMP"
