#!/bin/bash
# Measures the edit loop: for each header, touches it and rebuilds, then prints how many files
# were compiled again and the processor seconds (user + system) and wall seconds it took.
#
# usage: tools/rebuild-cost.sh [--jobs N] BUILD_DIR HEADER...
#   BUILD_DIR is a configured build tree (Release is the usual one); HEADER paths are relative
#   to the checkout. ccache is switched off so that every compile is paid for.
set -eu
jobs=4
if [ "${1:-}" = "--jobs" ]; then jobs="$2"; shift 2; fi
build="$1"; shift
export CCACHE_DISABLE=1
ninja -C "$build" > /dev/null
timing=$(mktemp)
output=$(mktemp)
trap 'rm -f "$timing" "$output"' EXIT
for header in "$@"; do
    touch "$header"
    /usr/bin/time -f "%U %S %e" -o "$timing" ninja -C "$build" -j "$jobs" > "$output"
    compiled=$(grep -c "Building CXX" "$output" || true)
    read -r user system wall < "$timing"
    echo "$header: $compiled files, $(echo "$user + $system" | bc) CPU s, $wall s wall (-j$jobs)"
done
