#!/usr/bin/python3
"""Runs vilo_object_cli over the accuracy cases and prints IoU beside GrabCut's.

usage: object_cases.py CLI CASES_DIR GRABCUT_TSV [extra cli args...]
"""
import os, subprocess, sys
from concurrent.futures import ThreadPoolExecutor

if len(sys.argv) < 4:
    sys.exit(__doc__.strip())
cli, cases, tsv = sys.argv[1:4]
extra = sys.argv[4:]
for path in (cases, tsv):
    if not os.path.exists(path):
        sys.exit('object_cases.py: %s does not exist' % path)
ref = {}
for line in open(tsv).read().splitlines()[1:]:
    c, s, g, st = line.split('\t')[:4]
    ref[(c, s)] = (float(g), float(st))
jobs = sorted(ref)
out_dir = '/tmp/object_cases'
os.makedirs(out_dir, exist_ok=True)

def run(job):
    c, s = job
    d = os.path.join(cases, c)
    out = os.path.join(out_dir, f'{c}_{s}.pgm')
    r = subprocess.run([cli, os.path.join(d, 'image.ppm'), os.path.join(d, f'start_{s}.pgm'), out,
                        '--threads', '2', '--truth', os.path.join(d, 'truth.pgm')] + extra,
                       capture_output=True, text=True)
    try:
        f = r.stdout.split()
        return float(f[1]), float(f[3])
    except Exception:
        # A run that gave no IoU counts as 0 and fails the whole command.
        print('%s/%s failed: %s' % (c, s, (r.stderr.strip().splitlines() or ['no output'])[0]), file=sys.stderr)
        return None

with ThreadPoolExecutor(7) as ex:
    res = dict(zip(jobs, ex.map(run, jobs)))
print(f"{'case':30s} {'start':8s} {'vilo':>6s} {'grabcut':>7s} {'start':>6s} {'ms':>7s}")
tv = tg = ts = 0
failed = [j for j in jobs if res[j] is None]
for j in jobs:
    v, ms = res[j] or (0.0, 0.0)
    g, st = ref[j]
    tv += v; tg += g; ts += st
    flag = '  <start' if v < st else ('  <gc' if v < g - 0.01 else '')
    print(f'{j[0]:30s} {j[1]:8s} {v:6.4f} {g:7.4f} {st:6.4f} {ms:7.1f}{flag}')
n = len(jobs)
print(f"{'mean':39s} {tv/n:6.4f} {tg/n:7.4f} {ts/n:6.4f}")
if failed:
    sys.exit('%d of %d runs failed' % (len(failed), n))
