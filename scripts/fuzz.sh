#!/usr/bin/env bash
# Builds the fuzz targets (fuzz/) with clang, libFuzzer and the sanitizers
# in build/fuzz, and runs each of them for SECONDS (default 60), all at
# once. Each target keeps its corpus in build/fuzz/corpus/NAME, seeded
# from the tests' fixtures, and what it finds (crash-*, timeout-*, oom-*)
# in build/fuzz/crashes/NAME; its output goes to build/fuzz/logs/NAME.log.
# Prints for each target the inputs run and what was found; the exit code
# is 1 when anything was. Not part of the test command.
#
#   bash scripts/fuzz.sh [SECONDS]
#   FUZZ_TARGETS="data_file_fuzz" bash scripts/fuzz.sh 600   # some targets only
#   bash scripts/fuzz.sh --seeds   # build, then run each target once over its seeds
#
# The test command uses --seeds, so that the targets keep building and the
# seeds keep running clean; it fuzzes nothing.
#
# A finding is replayed with the target and the file:
#   build/fuzz/fuzz/data_file_fuzz build/fuzz/crashes/data_file_fuzz/crash-...
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
seeds_only=false
if [ "$seconds" = --seeds ]; then
    seeds_only=true
elif ! [[ $seconds =~ ^[0-9]+$ ]] || [ "$seconds" -lt 1 ]; then
    echo "usage: $0 [SECONDS | --seeds]" >&2
    exit 2
fi

# Clang 14, Debian 12's default, crashes on the tree (its printer of
# user-defined literals fails on "..."_cp); 16 builds it.
llvm=16
bash scripts/setup.sh "clang-$llvm" "libclang-rt-$llvm-dev" "llvm-$llvm"

build=build/fuzz
corpus=$build/corpus
if $seeds_only; then corpus=$build/seeds; fi
targets=(${FUZZ_TARGETS:-settings_file_fuzz data_file_fuzz options_file_fuzz zavolek4_keys_fuzz})
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER="clang++-$llvm" -DZAV_FUZZ=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"

# The seeds: the fixtures of each kind of file, and for the keys a few
# walks through the menus (each byte one entry of the target's key table,
# 80h and up a character).
seed() {  # seed NAME FILES...
    local dir="$corpus/$1"
    shift
    mkdir -p "$dir"
    local f to
    for f in "$@"; do
        to="$dir/seed-$(basename "$f")"
        [ -e "$to" ] || cp "$f" "$to"
    done
}
shopt -s nullglob nocaseglob
seed settings_file_fuzz measure/tests/fixtures/zavdat*.dat
seed data_file_fuzz measure/tests/fixtures/*.spa toolkit/tests/fixtures/*.spa
seed options_file_fuzz measure/tests/fixtures/*.op[24] toolkit/tests/fixtures/*.op[24]
shopt -u nullglob nocaseglob
keys="$corpus/zavolek4_keys_fuzz"
mkdir -p "$keys"
printf '\x16\x00\x1b\x00\x03'             >"$keys/seed-load-data"  # Datei: load, Esc
printf '\x17\x00\x1b\x06\x06\x03\x03'     >"$keys/seed-table"      # Tabelle: show
printf '\x18\x06\x06\x00\x1b\x00\x03'     >"$keys/seed-graph"      # Graphik: an item
printf '\x16\x0d\x00\x89'                 >"$keys/seed-exit"       # Datei: end, "j"
printf '\x12\x00\x03\x19\x06\x00\x03'     >"$keys/seed-help"       # F1, help pages
printf '\x06\x06\x00\x06\x00\x00\x03\x03' >"$keys/seed-quantity"   # Messen: quantity

export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1:symbolize=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export ASAN_SYMBOLIZER_PATH="/usr/lib/llvm-$llvm/bin/llvm-symbolizer"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
mkdir -p "$build/logs"

pids=()
for t in "${targets[@]}"; do
    crashes="$build/crashes/$t"
    mkdir -p "$crashes" "$corpus/$t"
    if $seeds_only; then
        args=(-runs=0)
    else
        args=(-max_total_time="$seconds")
    fi
    args+=(-timeout=30 -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="$crashes/")
    case $t in
        # Every step counts: long scripts from the start.
        zavolek4_keys_fuzz) args+=(-max_len=256 -len_control=0) ;;
        *) args+=(-max_len=4096 -dict=fuzz/file_items.dict) ;;
    esac
    # The time of this run, so that only its own findings are counted.
    touch "$build/logs/$t.start"
    "$build/fuzz/$t" "${args[@]}" "$corpus/$t" >"$build/logs/$t.log" 2>&1 &
    pids+=($!)
done
if $seeds_only; then
    echo "Running ${targets[*]} over their seeds..."
else
    echo "Fuzzing ${targets[*]} for ${seconds}s each (all at once)..."
fi

status=0
for i in "${!targets[@]}"; do
    t=${targets[i]}
    rc=0
    wait "${pids[i]}" || rc=$?
    log="$build/logs/$t.log"
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    [ -n "$runs" ] || runs=$({ grep -o '^#[0-9]*' "$log" || true; } | tail -1 | tr -d '#')
    found=$(find "$build/crashes/$t" -type f -newer "$build/logs/$t.start" | sort)
    if [ -n "$found" ] || [ "$rc" -ne 0 ]; then
        status=1
        echo "$t: ${runs:-?} inputs, FOUND (exit $rc); see $log"
        for f in $found; do echo "    $f"; done
    else
        echo "$t: ${runs:-?} inputs, nothing found"
    fi
done
exit $status
