#!/usr/bin/env bash
# Sets up, builds and starts Soramame on its default data folder (arguments are passed on,
# for example --home DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"
exec ./build/soramame "$@"
