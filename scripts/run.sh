#!/usr/bin/env bash
# Sets up, builds and starts Soramame on its default data folder (arguments are passed on,
# for example --home DIR). Only the program and the seed and help files it needs are built.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target soramame soramame_data
exec ./build/soramame "$@"
