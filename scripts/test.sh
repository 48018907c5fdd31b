#!/usr/bin/env bash
# Sets up, builds and runs every test: once plainly and once under
# AddressSanitizer and UndefinedBehaviorSanitizer; then builds the fuzz
# targets and runs each once over its seeds (no fuzzing).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

jobs=$(nproc)
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy

cmake -S . -B build/debug -G Ninja -DCMAKE_BUILD_TYPE=Debug
cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZAV_SANITIZE=ON

cmake --build build/debug -j "$jobs"
cmake --build build/sanitize -j "$jobs"

status=0
echo "== tests"
ctest --test-dir build/debug -j "$jobs" --output-on-failure --timeout 300 || status=1
echo "== tests under AddressSanitizer and UndefinedBehaviorSanitizer"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build/sanitize -j "$jobs" --output-on-failure --timeout 600 || status=1
echo "== fuzz targets over their seeds"
bash scripts/fuzz.sh --seeds || status=1
exit $status
