#!/bin/sh
# Renders the cross-build scenario set through the VST 2 and the VST 3
# build of each target and requires the same bits from both formats: in
# every scenario, both precisions (a fresh process draws the same dither
# seeds from rand() for either format). The Windows targets run under Wine
# and take part when they are built; then the VST 3 builds are also compared
# across targets as the VST 2 builds are (both Windows builds in every
# scenario, Linux against them on the 64-bit path).
# Usage: cross-format-identity.sh <VST 2 renderer> <Keldarro.so> <VST 3 renderer> <bundle>
#                                 <build root> <dist dir of the Windows builds>
set -eu
vst2_renderer=$1 so=$2 vst3_renderer=$3 bundle=$4 builds=$5 dist=$6
here=$(cd "$(dirname "$0")" && pwd)
wine_run=$here/../../cmake/wine-run
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

status=0
report() {
  if diff "$2" "$3" > "$out/diff"; then
    echo "$1: $(wc -l < "$2") scenarios identical"
  else
    echo "$1: scenarios differ:"; head -20 "$out/diff"; status=1
  fi
}

"$vst2_renderer" "$so" > "$out/linux-vst2"
"$vst3_renderer" "$bundle" > "$out/linux-vst3"
report "linux: VST 3 vs VST 2" "$out/linux-vst3" "$out/linux-vst2"

windows=0
for target in win64:Keldarro64.dll win32:Keldarro32.dll; do
  preset=${target%%:*} dll=${target#*:}
  vst2=$builds/$preset/tests/binary/render_scenarios.exe
  vst3=$builds/$preset/tests/vst3/render_scenarios_vst3.exe
  if [ ! -f "$vst2" ] || [ ! -f "$vst3" ] || [ ! -f "$dist/$dll" ]; then
    echo "$preset: not built, not compared"
    continue
  fi
  "$wine_run" "$vst2" "$dist/$dll" | tr -d '\r' > "$out/$preset-vst2"
  "$wine_run" "$vst3" "$dist/vst3/Keldarro.vst3" | tr -d '\r' > "$out/$preset-vst3"
  report "$preset: VST 3 vs VST 2" "$out/$preset-vst3" "$out/$preset-vst2"
  windows=$((windows + 1))
done
if [ "$windows" -eq 2 ]; then
  report "VST 3 win64 vs win32 (both precisions)" "$out/win64-vst3" "$out/win32-vst3"
  grep '^64-bit' "$out/linux-vst3" > "$out/linux-vst3-64"
  grep '^64-bit' "$out/win64-vst3" > "$out/win64-vst3-64"
  report "VST 3 linux vs win64 (64-bit path)" "$out/linux-vst3-64" "$out/win64-vst3-64"
fi
exit $status
