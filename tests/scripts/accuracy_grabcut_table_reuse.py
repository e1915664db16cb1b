#!/usr/bin/python3
"""GrabCut's column of the accuracy table reuses grabcut.tsv only when the
table still describes its runs. Read back, its "seconds, all runs" is the
seconds kept there (not the instant of reading the file), with --only the
sum over those cases only; a table of an older layout, without the
seconds, is made again, and so is one older than the code that makes it
(a change to GrabCut's settings must show in the column).

The scorer runs from a copy of bench/accuracy, so that its code can be
made newer than the table without touching the sources.

Usage: accuracy_grabcut_table_reuse.py SOURCE
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

try:
    import cv2  # noqa: F401  (GrabCut's column needs it)
    import numpy as np
except ImportError:
    print("skipped: needs numpy and OpenCV")
    sys.exit(77)

scratch = tempfile.mkdtemp()
scorer = os.path.join(scratch, "accuracy")
shutil.copytree(os.path.join(sys.argv[1], "bench", "accuracy"), scorer)
sys.path.insert(0, scorer)
import netpbm  # noqa: E402

STARTS = ("grown", "ellipse", "box")


def make_case(root, name):
    """A dark disc on a light ground, its mask, one loose start for all three."""
    folder = os.path.join(root, "cases", name)
    os.makedirs(folder)
    rows, columns = np.ogrid[:48, :64]
    disc = (rows - 24) ** 2 + (columns - 32) ** 2 <= 12**2
    netpbm.write(os.path.join(folder, "image.ppm"), np.repeat(np.where(disc, 60, 200)[:, :, None], 3, axis=2))
    netpbm.write_mask(os.path.join(folder, "truth.pgm"), disc)
    for start in STARTS:
        netpbm.write_mask(os.path.join(folder, "start_%s.pgm" % start), (rows - 24) ** 2 + (columns - 32) ** 2 <= 18**2)


def grabcut_seconds(root, *arguments):
    """The GrabCut figure of the table's seconds row."""
    out = subprocess.run(
        [sys.executable, os.path.join(scorer, "score.py"), "--root", root] + list(arguments),
        capture_output=True, text=True, check=False,
    )
    if out.returncode != 0:
        sys.exit("FAIL: score.py exited %d: %s" % (out.returncode, out.stderr.strip()[-400:]))
    header = out.stdout.splitlines()[0].split()
    row = [line for line in out.stdout.splitlines() if line.startswith("seconds, all runs")][0].split()
    # The row's figures line up with the header's last names: GrabCut, start.
    return float(row[-2]) if header[-2] == "GrabCut" else sys.exit("FAIL: no GrabCut column: %s" % header)


def plant_table(tsv):
    """A table newer than the cases and the code, with seconds of its own
    and an IoU no GrabCut run here gives (the disc comes out whole)."""
    time.sleep(0.05)
    with open(tsv, "w") as f:
        f.write("case\tstart\tgrabcut_iou\tstart_iou\tseconds\n")
        for case, seconds in (("one", 1.0), ("two", 2.0)):
            for start in STARTS:
                f.write("%s\t%s\t0.1234\t0.5000\t%.4f\n" % (case, start, seconds))


def grabcut_iou_of_one(tsv):
    return [line.split("\t")[2] for line in open(tsv) if line.startswith("one\tgrown\t")][0]


failures = []
root = os.path.join(scratch, "data")
try:
    make_case(root, "one")
    make_case(root, "two")
    tsv = os.path.join(root, "grabcut.tsv")
    plant_table(tsv)
    for arguments, expected in (((), 9.0), (("--only", "one"), 3.0), (("--only", "two"), 6.0)):
        seen = grabcut_seconds(root, *arguments)
        print("%-4s %-18s GrabCut seconds %.1f (expected %.1f)" % ("ok" if seen == expected else "FAIL", " ".join(arguments) or "all", seen, expected))
        if seen != expected:
            failures.append(arguments)
    # The layout before the seconds were kept: GrabCut runs again and keeps them.
    with open(tsv, "w") as f:
        f.write("case\tstart\tgrabcut_iou\tstart_iou\n")
        for case in ("one", "two"):
            for start in STARTS:
                f.write("%s\t%s\t0.9000\t0.5000\n" % (case, start))
    grabcut_seconds(root)
    header = open(tsv).readline().split()
    print("%-4s a table without the seconds is made again: %s" % ("ok" if header[-1] == "seconds" else "FAIL", " ".join(header)))
    if header[-1] != "seconds":
        failures.append("old layout")
    # Code changed after the table was made: the table describes other runs.
    plant_table(tsv)
    time.sleep(0.05)
    os.utime(os.path.join(scorer, "grabcut.py"))
    grabcut_seconds(root, "--only", "one")
    iou = grabcut_iou_of_one(tsv)
    print("%-4s a table older than grabcut.py is made again: one/grown %s" % ("ok" if iou != "0.1234" else "FAIL", iou))
    if iou == "0.1234":
        failures.append("older than its code")
finally:
    shutil.rmtree(scratch)
sys.exit(1 if failures else 0)
