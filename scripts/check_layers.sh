#!/usr/bin/env bash
# Checks the layering of the tree: a folder includes only from itself and
# the folders below it, and the test programs of the virtual PC's lower
# layers link no SDL. Usage: check_layers.sh SOURCE_DIR [BUILD_DIR]
set -euo pipefail
src=${1:?source folder}
build=${2:-}
# Lowest first; a folder may include from its own entry and those before it.
layers=(platform/pc platform/devices platform/dos platform/basic platform/host
        toolkit/machine toolkit converter/serial converter measure measure2 ph)
rank() {  # the layer of a folder: the longest entry it lies in
    local best=-1 len=0 i
    for i in "${!layers[@]}"; do
        case "$1/" in "${layers[i]}/"*)
            if [ ${#layers[i]} -gt $len ]; then best=$i len=${#layers[i]}; fi ;;
        esac
    done
    echo "$best"
}
status=0
cd "$src"
while IFS= read -r file; do
    dir=$(dirname "$file")
    case "$dir" in */tests) dir=${dir%/tests} ;; esac
    own=$(rank "$dir")
    [ "$own" -ge 0 ] || continue
    while IFS= read -r inc; do
        r=$(rank "$(dirname "$inc")")
        [ "$r" -ge 0 ] || continue
        # The program layers above the toolkit may each use the lower ones;
        # tests of a folder may use the host layer to drive their machine.
        if [ "$r" -gt "$own" ] && ! { [[ $file == */tests/* ]] && [ "${layers[r]}" = platform/host ]; }; then
            echo "$file includes $inc from a layer above it"
            status=1
        fi
    done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")
done < <(find platform toolkit converter measure measure2 ph -name '*.[ch]pp' 2>/dev/null)
if [ -n "$build" ]; then
    for t in pc devices dos basic; do
        exe="$build/platform/$t/platform_${t}_tests"
        [ -x "$exe" ] || continue
        if ldd "$exe" | grep -qi 'libSDL2'; then
            echo "$exe links SDL2"
            status=1
        fi
    done
fi
exit $status
