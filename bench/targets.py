#!/usr/bin/env python3
"""Runs the target cases of keldarro_bench and clap_automation_bench and
prints each speed target's ratio and whether it holds.

Each invocation of a binary runs all of its target cases, interleaved at
random (--benchmark_enable_random_interleaving), each several times; a case's
figure in that invocation is its fastest repetition, and every ratio is taken
between cases of the same invocation, so that a drift of the machine's speed
between invocations cancels out. The table holds the medians over the
invocations.

  bench/targets.py [--build build/linux] [--cpu N] [--invocations N] [--repetitions N] [--json FILE]
"""
import argparse
import json
import os
import re
import statistics
import subprocess
import sys

PATHS = ('32', '64')
BLOCK_KINDS = [(enc + mode, enc, mode) for enc in ('', 'Baseline') for mode in ('Blocks', 'BlocksMoving')]


def engine_targets():
    """(name, numerator case, denominator case, bound, sense): the ratio
    numerator/denominator holds the target when it is <= bound (sense 'max')
    or >= bound (sense 'min')."""
    rows = []
    for kind, enc, mode in BLOCK_KINDS:
        for p in PATHS:
            label = '%s %s-bit %s' % ('SSE2' if enc else 'VEX', p, 'moving' if 'Moving' in mode else 'steady')
            for frames, bound in ((1, 3.0), (2, 2.0), (16, 1.2)):
                rows.append(('%s: %d-frame / 512-frame calls' % (label, frames),
                             '%s%s/%d' % (kind, p, frames), '%s%s/512' % (kind, p), bound, 'max'))
            for frames in (1024, 2048, 4096):
                rows.append(('%s: %d-frame / 512-frame calls' % (label, frames),
                             '%s%s/%d' % (kind, p, frames), '%s%s/512' % (kind, p), 1.0, 'max'))
    for p in PATHS:
        rows.append(('Cutoff moving near 0.9, %s-bit: literal / engine' % p,
                     'LiteralCutoffMoving%s/90/512' % p, 'CutoffMoving%s/90/512' % p, 3.0, 'min'))
    for p in PATHS:
        for frames in (512, 64):
            rows.append(('256 instances / 1, %s-bit, %d-frame calls' % (p, frames),
                         'Instances%s/256/%d' % (p, frames), 'Instances%s/1/%d' % (p, frames), 1.05, 'max'))
    for p in PATHS:
        for mode in ('Blocks', 'BlocksMoving'):
            rows.append(('SSE2 / VEX, %s-bit %s, 512-frame calls' % (p, 'moving' if 'Moving' in mode else 'steady'),
                         'Baseline%s%s/512' % (mode, p), '%s%s/512' % (mode, p), 1.15, 'max'))
    return rows


def clap_targets():
    rows = []
    for rate, case in (('', 'ClapBlock'), (' at 48 kHz', 'ClapBlock48k')):
        for p in PATHS:
            for every, bound in ((16, 1.3), (64, 1.1)):
                rows.append(('CLAP %s-bit%s: an event every %d frames / none' % (p, rate, every),
                             '%s%s/%d' % (case, p, every), '%s%s/0' % (case, p), bound, 'max'))
    # Not a target: what the adapter adds to the engine given the same pieces.
    for p in PATHS:
        for every in (0, 64, 16):
            rows.append(('(the adapter) CLAP %s-bit / engine alone, events every %s' % (p, every or 'none'),
                         'ClapBlock%s/%d' % (p, every), 'EnginePieces%s/%d' % (p, every), None, 'info'))
    return rows


def cases_of(rows):
    return sorted({c for r in rows for c in (r[1], r[2])})


def invoke(binary, cases, cpu, repetitions, min_time):
    pattern = '^(' + '|'.join(re.escape(c) for c in cases) + ')$'
    out = subprocess.run(['taskset', '-c', str(cpu), binary, '--benchmark_filter=' + pattern,
                          '--benchmark_min_time=' + str(min_time), '--benchmark_repetitions=' + str(repetitions),
                          '--benchmark_enable_random_interleaving=true', '--benchmark_format=json'],
                         capture_output=True, text=True, check=True).stdout
    times, counters = {}, {}
    for b in json.loads(out)['benchmarks']:
        if b.get('run_type') == 'aggregate' or 'ns/frame' not in b:
            continue
        times.setdefault(b['run_name'], []).append(b['ns/frame'] * 1e9)
        c = counters.setdefault(b['run_name'], {})
        c['allocs'] = max(c.get('allocs', 0), b.get('allocs', 0))
        if 'bytes' in b:
            c['bytes'] = b['bytes']
    return {n: min(t) for n, t in times.items()}, counters


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--build', default='build/linux')
    parser.add_argument('--cpu', type=int, default=9)
    parser.add_argument('--invocations', type=int, default=5)
    parser.add_argument('--repetitions', type=int, default=3)
    parser.add_argument('--min-time', type=float, default=0.05)
    parser.add_argument('--json', help='also write the figures to this file')
    args = parser.parse_args()

    suites = [(args.build + '/bench/keldarro_bench', engine_targets()),
              (args.build + '/bench/clap_automation_bench', clap_targets())]
    for binary, _ in suites:
        if not os.path.exists(binary):
            print('%s is not built: its targets are not measured' % binary, file=sys.stderr)
    suites = [(binary, rows) for binary, rows in suites if os.path.exists(binary)]
    ratios, times, counters = {}, {}, {}
    for i in range(args.invocations):
        for binary, rows in suites:
            measured, c = invoke(binary, cases_of(rows), args.cpu, args.repetitions, args.min_time)
            for name, t in measured.items():
                times.setdefault(name, []).append(t)
            for name, values in c.items():
                old = counters.setdefault(name, {})
                old['allocs'] = max(old.get('allocs', 0), values.get('allocs', 0))
                if 'bytes' in values:
                    old['bytes'] = values['bytes']
            for row in rows:
                if row[1] in measured and row[2] in measured:
                    ratios.setdefault(row[0], []).append(measured[row[1]] / measured[row[2]])
        print('invocation %d of %d done' % (i + 1, args.invocations), file=sys.stderr)

    print('%-58s %10s %10s %8s %8s  %s' % ('target', 'ns/frame', 'vs', 'ratio', 'bound', 'holds'))
    report = []
    all_held = True
    for binary, rows in suites:
        for name, num, den, bound, sense in rows:
            if name not in ratios:
                print('%-58s  (not measured)' % name)
                all_held = False
                continue
            r = statistics.median(ratios[name])
            tn, td = statistics.median(times[num]), statistics.median(times[den])
            if sense == 'info':
                print('%-58s %10.2f %10.2f %8.3f' % (name, tn, td, r))
                report.append({'target': name, 'case': num, 'against': den, 'ns_per_frame': tn,
                               'against_ns_per_frame': td, 'ratio': r})
                continue
            held = r <= bound if sense == 'max' else r >= bound
            all_held &= held
            print('%-58s %10.2f %10.2f %8.3f %7s%.2f  %s' % (name, tn, td, r, '<=' if sense == 'max' else '>=',
                                                             bound, 'yes' if held else 'NO'))
            report.append({'target': name, 'case': num, 'against': den, 'ns_per_frame': tn,
                           'against_ns_per_frame': td, 'ratio': r, 'bound': bound, 'sense': sense, 'holds': held})
    allocating = sorted(n for n, c in counters.items() if c.get('allocs', 0) != 0)
    print('%-58s %s' % ('Nothing allocated in processing (%d cases)' % len(counters),
                        'yes' if not allocating else 'NO: ' + ', '.join(allocating)))
    sizes = {c['bytes'] for n, c in counters.items() if 'bytes' in c and not n.startswith('Literal')}
    print('%-58s %s' % ('sizeof(keldarro::Engine), bytes', ', '.join('%d' % s for s in sorted(sizes))))
    if args.json:
        with open(args.json, 'w') as f:
            json.dump({'targets': report, 'allocating': allocating, 'engine_bytes': sorted(sizes)}, f, indent=1)
    return 0 if all_held and not allocating else 1


if __name__ == '__main__':
    sys.exit(main())
