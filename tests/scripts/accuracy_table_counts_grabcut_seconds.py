#!/usr/bin/python3
"""The accuracy table's "seconds, all runs" for GrabCut is what its runs
took, for the runs the table shows: read back from grabcut.tsv it is the
seconds kept there (not the instant of reading the file), with --only the
sum over those cases only; a table of an older layout, without the
seconds, is run again.

Usage: accuracy_table_counts_grabcut_seconds.py SOURCE
"""

import os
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

source = sys.argv[1]
sys.path.insert(0, os.path.join(source, "bench", "accuracy"))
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
        [sys.executable, os.path.join(source, "bench", "accuracy", "score.py"), "--root", root] + list(arguments),
        capture_output=True, text=True, check=False,
    )
    if out.returncode != 0:
        sys.exit("FAIL: score.py exited %d: %s" % (out.returncode, out.stderr.strip()[-400:]))
    header = out.stdout.splitlines()[0].split()
    row = [line for line in out.stdout.splitlines() if line.startswith("seconds, all runs")][0].split()
    # The row's figures line up with the header's last names: GrabCut, start.
    return float(row[-2]) if header[-2] == "GrabCut" else sys.exit("FAIL: no GrabCut column: %s" % header)


failures = []
with tempfile.TemporaryDirectory() as root:
    make_case(root, "one")
    make_case(root, "two")
    tsv = os.path.join(root, "grabcut.tsv")
    time.sleep(0.05)  # the table must be newer than the cases to be read back
    with open(tsv, "w") as f:
        f.write("case\tstart\tgrabcut_iou\tstart_iou\tseconds\n")
        for case, seconds in (("one", 1.0), ("two", 2.0)):
            for start in STARTS:
                f.write("%s\t%s\t0.9000\t0.5000\t%.4f\n" % (case, start, seconds))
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
sys.exit(1 if failures else 0)
