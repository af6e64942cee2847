#!/bin/sh
# Renders the cross-build scenario set through the VST 3 build of each target
# and requires the bits of the VST 2 build, and of the CLAP build where there
# is one, in every scenario and both precisions (within one process every
# format draws the same dither seeds from rand()). This build's binaries
# natively; the Windows targets under Wine when they are built. With both
# Windows targets there, the VST 3 builds are also compared across targets as
# the VST 2 builds are (both Windows builds in every scenario, Linux against
# them on the 64-bit path).
# Usage: cross-format-identity.sh <VST 2 renderer> <Keldarro.so> <VST 3 renderer> <bundle>
#                                 <build root> <dist dir of the Windows builds>
#                                 [<CLAP renderer> <Keldarro.clap>]
set -eu
vst2_renderer=$1 so=$2 vst3_renderer=$3 bundle=$4 builds=$5 dist=$6
clap_renderer=${7:-} clap=${8:-}
here=$(cd "$(dirname "$0")" && pwd)
wine_run=$here/../../cmake/wine-run
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

status=0
report() {
  if [ -s "$2" ] && diff "$2" "$3" > "$out/diff"; then
    echo "$1: $(wc -l < "$2") scenarios identical"
  else
    echo "$1: scenarios differ:"; head -20 "$out/diff"; status=1
  fi
}

# name, runner ("" or the Wine runner), VST 3 renderer, bundle, VST 2 renderer,
# VST 2 binary, CLAP renderer, CLAP binary (the last two may be missing)
compare() {
  name=$1 runner=$2
  for f in "$3" "$5" "$6"; do
    [ -e "$f" ] || { echo "$name: not built, not compared"; return 1; }
  done
  $runner "$3" "$4" | tr -d '\r' > "$out/$name-vst3"
  $runner "$5" "$6" | tr -d '\r' > "$out/$name-vst2"
  report "$name: VST 3 vs VST 2" "$out/$name-vst3" "$out/$name-vst2"
  if [ -n "$7" ] && [ -f "$7" ] && [ -f "$8" ]; then
    $runner "$7" "$8" | tr -d '\r' > "$out/$name-clap"
    report "$name: VST 3 vs CLAP" "$out/$name-vst3" "$out/$name-clap"
  else
    echo "$name: no CLAP build to compare"
  fi
}

compare this "" "$vst3_renderer" "$bundle" "$vst2_renderer" "$so" "$clap_renderer" "$clap" || status=1
windows=0
for target in win64:x86_64-win win32:x86-win; do
  arch=${target#*:} target=${target%%:*} bits=${target#win}
  if [ ! -d "$dist/vst3/Keldarro.vst3/Contents/$arch" ]; then
    echo "$target: no VST 3 binary built, not compared"
    continue
  fi
  if compare "$target" "$wine_run" "$builds/$target/tests/vst3/render_scenarios_vst3.exe" \
       "$dist/vst3/Keldarro.vst3" "$builds/$target/tests/binary/render_scenarios.exe" "$dist/Keldarro$bits.dll" \
       "$builds/$target/tests/clap/render_clap_scenarios.exe" "$dist/clap/Keldarro$bits.clap"; then
    windows=$((windows + 1))
  fi
done
if [ "$windows" -eq 2 ]; then
  report "VST 3 win64 vs win32 (both precisions)" "$out/win64-vst3" "$out/win32-vst3"
  grep '^64-bit' "$out/this-vst3" > "$out/this-vst3-64"
  grep '^64-bit' "$out/win64-vst3" > "$out/win64-vst3-64"
  report "VST 3 this build vs win64 (64-bit path)" "$out/this-vst3-64" "$out/win64-vst3-64"
fi
exit $status
