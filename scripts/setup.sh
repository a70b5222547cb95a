#!/usr/bin/env bash
# Installs the Debian 12 packages needed to build, run and test Soramame (only those missing).
set -euo pipefail
PACKAGES=(cmake g++ pkgconf make qt6-base-dev qt6-translations-l10n libgtest-dev libgmock-dev libbenchmark-dev sqlite3 curl ca-certificates
          libcurl4-openssl-dev libgcab-dev gcab libgcrypt20-dev python3-aiosmtpd libespeak-ng-dev espeak-ng
          fonts-ipafont fonts-ipafont-gothic poppler-utils xvfb xauth x11-apps netpbm)
# the installer's tests validate the desktop entries it writes
PACKAGES+=(desktop-file-utils)
missing=()
for p in "${PACKAGES[@]}"; do
    dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    SUDO=""
    [ "$(id -u)" -ne 0 ] && SUDO="sudo"
    echo "Installing: ${missing[*]}"
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends \
        -o DPkg::Lock::Timeout=300 "${missing[@]}"
fi
# SQLite with encryption at rest, from the npm registry at a pinned, verified version.
bash "$(dirname "$0")/fetch_sqlite3mc.sh"
