#!/usr/bin/env bash
# Sets up, builds and starts ZAVOLEK4 in a window with the simulated devices.
#
# A data folder that has no settings file gets one: the display card the
# program is started with, the RAM disk as the last drive, and a channel
# catalogue with one record for each quantity on the simulated signal.
# Options are handed to the program (see the README), e.g.
#   bash scripts/zavolek4.sh --data ~/messungen --adapter vga
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j "$(nproc)" --target zavolek4

# What the program will see: its data folder, display card and drives.
data="${XDG_DATA_HOME:-$HOME/.local/share}/zavolek/data"
adapter=ega
drives=0
args=("$@")
for ((i = 0; i < ${#args[@]}; i++)); do
    case "${args[i]}" in
        --data) data="${args[i + 1]:-$data}" ;;
        --data=*) data="${args[i]#--data=}" ;;
        --adapter) adapter="${args[i + 1]:-$adapter}" ;;
        --adapter=*) adapter="${args[i]#--adapter=}" ;;
        --drive | --drive=*) drives=$((drives + 1)) ;;
    esac
done
mkdir -p "$data"

# DOS matches names without regard to case: any zavdat.dat there is the settings file.
settings="$data/zavdat.dat"
if [ -z "$(find "$data" -maxdepth 1 -iname 'zavdat.dat' -print -quit)" ]; then
    case "$adapter" in
        cga) type=1 mono=0 ;;
        mda) type=1 mono=1 ;;
        hercules) type=2 mono=1 ;;
        ega-mono) type=3 mono=1 ;;
        *) type=3 mono=0 ;;
    esac
    ramdisk=$((4 + drives))  # A: floppy, C: data, further drives, then the RAM disk
    item() { printf '%s\r\n' "$@"; }
    number() { for n in "$@"; do if [[ $n == -* ]]; then item "$n "; else item " $n "; fi; done; }
    {
        number "$type" "$mono" "$ramdisk" 1 1 0 1    # adapter, monochrome, RAM disk, printer port and type, pattern, beep
        number 2 6 3 5 1 4 4                         # the colour slots
        number 14 2 1 12 3 1 10 4 1 11 1 1           # each plane: foreground, point marker, background
        number 0 0 0 0 0 0                           # menu mouse mode, five reserved items
        # quantity, range index, unit column, calibration factor and offset:
        # the simulated signal's 71..929 counts spread over the range.
        while read -r quantity range unit factor offset; do
            number "$quantity" 10                    # device type 10: the simulated signal
            item "Simulation"
            number 0 0 "$range" "$unit" "$quantity"  # port, baud index, range, unit, channel
            item "Signal $quantity"
            number "$factor" "$offset"
        done <<'RECORDS'
1 14 1 .02 -10
2 8 2 .1 0
3 8 1 .1 0
4 6 1 .02 0
5 2 1 .002 0
6 8 1 .1 0
7 9 1 .2 0
8 5 1 .014 0
9 8 1 .1 0
10 8 1 .1 0
11 1 1 .001 0
12 14 1 .02 -10
13 8 1 .1 0
14 10 1 .5 0
RECORDS
        for r in $(seq 15 22); do
            number 0 0
            item ""
            number 0 0 0 0 0
            item ""
            number 0 0
        done
    } >"$settings"
    echo "Set up $settings"
fi

exec build/release/measure/zavolek4 "$@"
