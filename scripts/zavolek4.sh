#!/usr/bin/env bash
# Sets up, builds and starts ZAVOLEK4 in a window with the simulated devices.
#
# A data folder that has no settings file gets one, written by the program
# itself (--write-default-settings): the display card it is started with,
# the RAM disk as the last drive, and a channel catalogue with one record
# for each quantity on the simulated signal.
# Options are handed to the program (see the README), e.g.
#   bash scripts/zavolek4.sh --data ~/messungen --adapter vga
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j "$(nproc)" --target zavolek4

# What the program will see: its data folder, display card and drives.
data="${XDG_DATA_HOME:-$HOME/.local/share}/zavolek/data"
setup=()
args=("$@")
for ((i = 0; i < ${#args[@]}; i++)); do
    case "${args[i]}" in
        --data) data="${args[i + 1]:-$data}" ;;
        --data=*) data="${args[i]#--data=}" ;;
        --adapter | --drive) setup+=("${args[i]}" "${args[i + 1]:-}") ;;
        --adapter=* | --drive=*) setup+=("${args[i]}") ;;
    esac
done
mkdir -p "$data"

# DOS matches names without regard to case: any zavdat.dat there is the settings file.
if [ -z "$(find "$data" -maxdepth 1 -iname 'zavdat.dat' -print -quit)" ]; then
    build/release/measure/zavolek4 --display headless --write-default-settings --data "$data" "${setup[@]}"
    echo "Set up $data/zavdat.dat"
fi

exec build/release/measure/zavolek4 "$@"
