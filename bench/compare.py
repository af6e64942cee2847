#!/usr/bin/env python3
"""Compares builds of keldarro_bench on a machine whose speed drifts.

Each invocation of a binary runs every selected case (in random order, twice,
keeping the faster), and each case's time is also taken over that of the
music case of the same path, encoding and block size measured in the same
invocation, so that a drift between invocations cancels out of the ratio.
The binaries take turns; the table holds medians over the invocations.

  bench/compare.py OLD_BINARY NEW_BINARY [--filter REGEX] [--invocations N] [--cpu N]
"""
import argparse
import json
import re
import statistics
import subprocess

MUSIC = re.compile(r'(Literal|Baseline)?(Silence|Tiny|Dither|Gated|Steady)(32|64)(/.*)')


def music_case(name):
    m = MUSIC.fullmatch(name)
    return m and (m.group(1) or '') + 'Steady' + m.group(3) + m.group(4)


def invoke(binary, pattern, cpu, min_time):
    out = subprocess.run(['taskset', '-c', str(cpu), binary, '--benchmark_filter=' + pattern,
                          '--benchmark_min_time=' + str(min_time), '--benchmark_repetitions=2',
                          '--benchmark_enable_random_interleaving=true', '--benchmark_format=json'],
                         capture_output=True, text=True, check=True).stdout
    times = {}
    for b in json.loads(out)['benchmarks']:
        if b.get('run_type') != 'aggregate' and 'ns/frame' in b:
            times.setdefault(b['run_name'], []).append(b['ns/frame'] * 1e9)
    return {name: min(t) for name, t in times.items()}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('binaries', nargs='+')
    parser.add_argument('--filter', default='^(Baseline)?(Steady|Silence|Tiny|Dither|Gated)(32|64)/50/(512|16)$')
    parser.add_argument('--invocations', type=int, default=15)
    parser.add_argument('--cpu', type=int, default=3)
    parser.add_argument('--min-time', type=float, default=0.02)
    args = parser.parse_args()
    times = {b: {} for b in args.binaries}
    ratios = {b: {} for b in args.binaries}
    for i in range(args.invocations):
        for binary in args.binaries if i % 2 == 0 else reversed(args.binaries):
            measured = invoke(binary, args.filter, args.cpu, args.min_time)
            for name, t in measured.items():
                times[binary].setdefault(name, []).append(t)
                music = music_case(name)
                if music in measured:
                    ratios[binary].setdefault(name, []).append(t / measured[music])
    print('%-28s' % 'ns/frame, x music' + ''.join('%22s' % b[-20:] for b in args.binaries))
    for name in sorted(times[args.binaries[0]]):
        row = '%-28s' % name
        for b in args.binaries:
            t, r = times[b].get(name), ratios[b].get(name)
            row += '%12.2f' % statistics.median(t) if t else '%12s' % '-'
            row += '%10s' % ('%.3f' % statistics.median(r) if r else '')
        print(row)


if __name__ == '__main__':
    main()
