#!/bin/sh
# The long reliability runs behind `make stress`, on builds that exist
# already (the Makefile builds them first):
#   - the long run, ten minutes of audio at each of 44100, 48000 and 96000 Hz,
#     with the silence timing judged: natively, under AddressSanitizer and
#     UndefinedBehaviorSanitizer, and through Keldarro64.dll and
#     Keldarro32.dll under Wine;
#   - Keldarro64.dll and Keldarro32.dll each loaded and unloaded 5000 times
#     under Wine, well past the 1088 TLS indices of a process, and 5000 more
#     with an instance opened and closed in each cycle; Keldarro64.clap and
#     Keldarro32.clap likewise, an instance run in every other cycle;
#   - the VST 3 DLLs loaded and unloaded as often, through their entry and
#     exit calls and one instance per cycle;
#   - the concurrency tests (VST 2 and VST 3) for a minute each under
#     ThreadSanitizer;
#   - the fuzzer for ten minutes from the committed seeds, at low priority;
#   - the CLAP face's fuzzer for five minutes from its seeds, likewise, and
#     the VST 3 interfaces' fuzzer for two.
# Override the lengths with STRESS_AUDIO_SECONDS, STRESS_THREAD_SECONDS,
# STRESS_FUZZ_SECONDS, STRESS_CLAP_FUZZ_SECONDS and STRESS_VST3_FUZZ_SECONDS,
# and the load cycles with STRESS_LOAD_CYCLES.
set -eu
cd "$(dirname "$0")/../.."
audio=${STRESS_AUDIO_SECONDS:-600}
threads=${STRESS_THREAD_SECONDS:-60}
fuzz=${STRESS_FUZZ_SECONDS:-600}
vst3_fuzz=${STRESS_VST3_FUZZ_SECONDS:-120}
cycles=${STRESS_LOAD_CYCLES:-5000}
clap_fuzz=${STRESS_CLAP_FUZZ_SECONDS:-300}
dir=tests/reliability

echo "== long run, $audio s of audio per rate (linux)"
KELDARRO_STRESS_SECONDS=$audio build/linux/$dir/reliability_long_run_tests --gtest_brief=1

echo "== long run, $audio s of audio per rate (linux-sanitize)"
KELDARRO_STRESS_SECONDS=$audio build/linux-sanitize/$dir/reliability_long_run_tests --gtest_brief=1

for p in win64 win32; do
  echo "== long run through the binary, $audio s of audio per rate ($p, Wine)"
  KELDARRO_STRESS_SECONDS=$audio cmake/wine-run build/$p/$dir/reliability_binary_tests.exe --gtest_brief=1
done

for p in win64 win32; do
  echo "== $cycles load and unload cycles per use of the DLL ($p, Wine)"
  KELDARRO_LOAD_CYCLES=$cycles cmake/wine-run build/$p/tests/binary/binary_load_cycle_tests.exe --gtest_brief=1
  echo "== $cycles load and unload cycles of the .clap ($p, Wine)"
  KELDARRO_LOAD_CYCLES=$cycles cmake/wine-run build/$p/tests/clap/clap_load_cycle_tests.exe --gtest_brief=1
done

for p in win64 win32; do
  echo "== $cycles load and unload cycles of the VST 3 DLL ($p, Wine)"
  KELDARRO_LOAD_CYCLES=$cycles cmake/wine-run build/$p/tests/vst3/vst3_load_cycle_tests.exe --gtest_brief=1
done

echo "== concurrency for $threads s (linux-tsan)"
KELDARRO_STRESS_SECONDS=$threads build/linux-tsan/$dir/reliability_concurrency_tests --gtest_brief=1
echo "== VST 3 concurrency for $threads s (linux-tsan)"
KELDARRO_STRESS_SECONDS=$threads build/linux-tsan/$dir/reliability_vst3_concurrency_tests --gtest_brief=1

echo "== fuzzing for $fuzz s (linux-fuzz)"
work=build/linux-fuzz/$dir/fuzz-corpus
artifacts=build/linux-fuzz/$dir/fuzz-artifacts
mkdir -p "$work" "$artifacts"
nice -n 10 build/linux-fuzz/$dir/keldarro_fuzz -max_total_time="$fuzz" -max_len=2048 -timeout=20 \
  -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$artifacts/" "$work" "$dir/corpus"

echo "== fuzzing the CLAP face for $clap_fuzz s (linux-fuzz)"
work=build/linux-fuzz/$dir/clap-fuzz-corpus
artifacts=build/linux-fuzz/$dir/clap-fuzz-artifacts
mkdir -p "$work" "$artifacts"
nice -n 10 build/linux-fuzz/$dir/keldarro_clap_fuzz -max_total_time="$clap_fuzz" -max_len=2048 -timeout=20 \
  -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$artifacts/" "$work" "$dir/clap-corpus"

echo "== fuzzing the VST 3 interfaces for $vst3_fuzz s (linux-fuzz)"
work=build/linux-fuzz/$dir/vst3-fuzz-corpus
artifacts=build/linux-fuzz/$dir/vst3-fuzz-artifacts
mkdir -p "$work" "$artifacts"
nice -n 10 build/linux-fuzz/$dir/keldarro_vst3_fuzz -max_total_time="$vst3_fuzz" -max_len=4096 -timeout=20 \
  -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$artifacts/" "$work"
