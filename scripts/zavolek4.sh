#!/usr/bin/env bash
# Sets up, builds and starts ZAVOLEK4 in a window with the simulated devices.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j "$(nproc)"
if [ ! -x build/release/measure/zavolek4 ]; then
    echo "ZAVOLEK4 is not there yet: so far the build holds the virtual PC and the machine-level routines." >&2
    exit 1
fi
exec build/release/measure/zavolek4 "$@"
