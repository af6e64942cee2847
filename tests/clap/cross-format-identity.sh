#!/bin/sh
# Renders the cross-build scenario set through the VST 2 and the CLAP binary of
# each build and requires the same output bits from both formats in every
# scenario, on both paths: within one build both formats draw their dither
# seeds from the same C library. This build's pair natively; both Windows
# builds' pairs under Wine where they are built (their renderers in the build
# root, their binaries in the dist folder). Together with
# cross-build-identity.sh this ties every binary of every format to every
# other on the 64-bit path.
# Usage: cross-format-identity.sh <VST 2 renderer> <CLAP renderer> <Keldarro.so> <Keldarro.clap>
#                                 <build root> <dist dir>
set -eu
vst2_renderer=$1 clap_renderer=$2 so=$3 clap=$4 builds=$5 dist=$6
here=$(cd "$(dirname "$0")" && pwd)
wine_run=$here/../../cmake/wine-run

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
status=0

compare() {  # name, runner ("" or wine-run), VST 2 renderer, CLAP renderer, VST 2 binary, CLAP binary
  name=$1 runner=$2
  for f in "$3" "$4" "$5" "$6"; do
    [ -f "$f" ] || { echo "$name: skipped, $f is not built"; return 0; }
  done
  $runner "$3" "$5" | tr -d '\r' > "$out/$name-vst2"
  $runner "$4" "$6" | tr -d '\r' > "$out/$name-clap"
  if [ -s "$out/$name-vst2" ] && diff "$out/$name-vst2" "$out/$name-clap" > "$out/diff"; then
    echo "$name: VST 2 and CLAP identical in $(wc -l < "$out/$name-vst2") scenarios"
  else
    echo "$name: VST 2 and CLAP differ:"; cat "$out/diff"; status=1
  fi
}

compare this "" "$vst2_renderer" "$clap_renderer" "$so" "$clap"
for target in win64 win32; do
  bits=${target#win}
  compare "$target" "$wine_run" "$builds/$target/tests/binary/render_scenarios.exe" \
    "$builds/$target/tests/clap/render_clap_scenarios.exe" "$dist/Keldarro$bits.dll" "$dist/clap/Keldarro$bits.clap"
done
exit $status
