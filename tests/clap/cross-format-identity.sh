#!/bin/sh
# Renders the cross-build scenario set through the VST 2 and the CLAP binary of
# each build (Linux natively, both Windows builds under Wine) and requires the
# same output bits from both formats in every scenario, on both paths: within
# one build both formats draw their dither seeds from the same C library.
# Together with cross-build-identity.sh this ties every binary of every format
# to every other on the 64-bit path.
# Usage: cross-format-identity.sh <build root> <dist dir>
# Exits 77 (skipped) when the Windows builds are not there.
set -eu
builds=$1 dist=$2
here=$(cd "$(dirname "$0")" && pwd)
wine_run=$here/../../cmake/wine-run

check_build() {  # name, runner ("" or wine-run), build dir, exe suffix, VST 2 binary, CLAP binary
  name=$1 runner=$2 dir=$3 exe=$4 vst2=$5 clap=$6
  for f in "$dir/tests/binary/render_scenarios$exe" "$dir/tests/clap/render_clap_scenarios$exe" "$vst2" "$clap"; do
    [ -f "$f" ] || { echo "skipped: $f is not built"; exit 77; }
  done
  $runner "$dir/tests/binary/render_scenarios$exe" "$vst2" | tr -d '\r' > "$out/$name-vst2"
  $runner "$dir/tests/clap/render_clap_scenarios$exe" "$clap" | tr -d '\r' > "$out/$name-clap"
  if [ "$(wc -l < "$out/$name-vst2")" -gt 0 ] && diff "$out/$name-vst2" "$out/$name-clap" > "$out/diff"; then
    echo "$name: VST 2 and CLAP identical in $(wc -l < "$out/$name-vst2") scenarios"
  else
    echo "$name: VST 2 and CLAP differ:"; cat "$out/diff"; status=1
  fi
}

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
status=0
check_build linux "" "$builds/linux" "" "$dist/Keldarro.so" "$dist/clap/Keldarro.clap"
check_build win64 "$wine_run" "$builds/win64" ".exe" "$dist/Keldarro64.dll" "$dist/clap/Keldarro64.clap"
check_build win32 "$wine_run" "$builds/win32" ".exe" "$dist/Keldarro32.dll" "$dist/clap/Keldarro32.clap"
exit $status
