#!/bin/sh
# Renders the scenario set of render_scenarios.cpp through Keldarro.so,
# Keldarro64.dll and Keldarro32.dll and requires identical output bits: the two
# DLLs in every scenario (they share the Windows C runtime's rand(), hence the
# 32-bit path's dither seeds), and the Linux build against them on the 64-bit
# path, where non-silent input makes the seeds irrelevant.
# Usage: cross-build-identity.sh <linux renderer> <Keldarro.so> <build root> <dist dir>
# Exits 77 (skipped) when the Windows builds are not there.
set -eu
linux_renderer=$1 so=$2 builds=$3 dist=$4
here=$(cd "$(dirname "$0")" && pwd)
wine_run=$here/../../cmake/wine-run
win64_renderer=$builds/win64/tests/binary/render_scenarios.exe
win32_renderer=$builds/win32/tests/binary/render_scenarios.exe
for f in "$win64_renderer" "$win32_renderer" "$dist/Keldarro64.dll" "$dist/Keldarro32.dll"; do
  [ -f "$f" ] || { echo "skipped: $f is not built"; exit 77; }
done

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$linux_renderer" "$so" > "$out/linux"
"$wine_run" "$win64_renderer" "$dist/Keldarro64.dll" | tr -d '\r' > "$out/win64"
"$wine_run" "$win32_renderer" "$dist/Keldarro32.dll" | tr -d '\r' > "$out/win32"

status=0
report() {
  if diff "$2" "$3" > "$out/diff"; then
    echo "$1: $(wc -l < "$2") scenarios identical"
  else
    echo "$1: scenarios differ:"; cat "$out/diff"; status=1
  fi
}
report "win64 vs win32 (both precisions)" "$out/win64" "$out/win32"
grep '^64-bit' "$out/linux" > "$out/linux64"
grep '^64-bit' "$out/win64" > "$out/win64-64"
report "linux vs win64 (64-bit path)" "$out/linux64" "$out/win64-64"
exit $status
