#!/usr/bin/python3
"""make_cases.py --if-changed (what bench/accuracy/run.sh calls) makes a
case again when its folder is gone, even though the stamp says the cases
were made by this very code: a case removed since would otherwise drop out
of the table, and out of its means, without a word. With every case there
it does nothing.

Usage: accuracy_cases_made_again_when_missing.py SOURCE
"""

import os
import subprocess
import sys
import tempfile

try:
    sys.path.insert(0, os.path.join(sys.argv[1], "bench", "accuracy"))
    import make_cases  # needs numpy, SciPy, scikit-image and OpenCV
except ImportError as error:
    print("skipped: %s" % error)
    sys.exit(77)


FILES = ("image.ppm", "truth.pgm", "start_grown.pgm", "start_ellipse.pgm", "start_box.pgm", "about.txt")


def make(root):
    """One --if-changed run for the case that needs no packaged imagery."""
    out = subprocess.run(
        [sys.executable, make_cases.__file__, "--root", root, "--only", "u_flat", "--if-changed"],
        capture_output=True, text=True, check=False,
    )
    if out.returncode != 0:
        sys.exit("FAIL: make_cases.py exited %d: %s" % (out.returncode, out.stderr.strip()[-400:]))
    return out.stdout


with tempfile.TemporaryDirectory() as root:
    os.makedirs(os.path.join(root, "cases"))
    with open(os.path.join(root, "cases", "GENERATOR"), "w") as f:
        f.write(make_cases.generator_digest() + "\n")
    said = make(root)
    made = all(os.path.exists(os.path.join(root, "cases", "u_flat", name)) for name in FILES)
    print("%-4s a missing case is made again: %s" % ("ok" if made else "FAIL", said.strip()))
    said_again = make(root)
    current = "up to date" in said_again
    print("%-4s with the case there nothing is done: %s" % ("ok" if current else "FAIL", said_again.strip()))
sys.exit(0 if made and current else 1)
