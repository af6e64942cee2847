#!/bin/sh
# Renders the fixed scenario of render_scenario.cpp through the three built
# binaries and reports, pair by pair, how many output samples differ.
# Usage: tests/binary/compare-renders.sh [build root, default build] [dist dir, default dist]
# Needs the linux, win64 and win32 presets built.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
builds=${1:-$root/build}
dist=${2:-$root/dist}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

"$builds/linux/tests/binary/render_scenario" "$dist/Keldarro.so" "$out/linux.raw"
"$root/cmake/wine-run" "$builds/win64/tests/binary/render_scenario.exe" "$dist/Keldarro64.dll" "$out/win64.raw"
"$root/cmake/wine-run" "$builds/win32/tests/binary/render_scenario.exe" "$dist/Keldarro32.dll" "$out/win32.raw"

compare() {
  printf '%-16s ' "$1 vs $2:"
  "$builds/linux/tests/binary/render_scenario" --compare "$out/$1.raw" "$out/$2.raw"
}
compare linux win64
compare linux win32
compare win64 win32
