#!/usr/bin/python3
"""OpenCV's GrabCut on every case and start, as a reference column.

Inside the start is "probable foreground", outside "sure background"; five
iterations, initialised from that mask. Writes ROOT/grabcut.tsv with one row
per case and start: case, start, IoU of GrabCut, IoU of the start itself,
and the seconds GrabCut took on it (kept, so that a table read back still
says what GrabCut cost).

Usage: grabcut.py [--root DIR]
"""

import argparse
import os
import sys
import time

import cv2
import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cases  # noqa: E402
import netpbm  # noqa: E402

ITERATIONS = 5


def grabcut(job):
    """GrabCut's foreground for one run, as a boolean mask."""
    image = cv2.cvtColor(netpbm.read(job.image), cv2.COLOR_RGB2BGR)
    start = netpbm.read_mask(job.start_mask)
    labels = np.where(start, cv2.GC_PR_FGD, cv2.GC_BGD).astype(np.uint8)
    background_model = np.zeros((1, 65), np.float64)
    foreground_model = np.zeros((1, 65), np.float64)
    cv2.setRNGSeed(0)  # its k-means start: same seed, same result
    cv2.grabCut(image, labels, None, background_model, foreground_model, ITERATIONS, cv2.GC_INIT_WITH_MASK)
    return (labels == cv2.GC_FGD) | (labels == cv2.GC_PR_FGD)


def tsv_path(root):
    return os.path.join(root, "grabcut.tsv")


HEADER = "case\tstart\tgrabcut_iou\tstart_iou\tseconds"


def run_all(root, quiet=False):
    """Runs GrabCut on every job, writes the table, returns
    {(case, start): (grabcut IoU, start IoU, seconds of the run)}."""
    scores = {}
    began = time.time()
    for job in cases.jobs(root):
        truth = cases.read_truth(job)
        run_began = time.time()
        found = grabcut(job)
        seconds = time.time() - run_began
        scores[(job.case, job.start)] = (
            cases.iou(found, truth),
            cases.iou(netpbm.read_mask(job.start_mask), truth),
            seconds,
        )
        if not quiet:
            print("%-28s %-8s grabcut %.3f  start %.3f  %.2f s" % ((job.case, job.start) + scores[(job.case, job.start)]))
    with open(tsv_path(root), "w") as f:
        f.write(HEADER + "\n")
        for (case, start), (grabcut_iou, start_iou, seconds) in scores.items():
            f.write("%s\t%s\t%.4f\t%.4f\t%.4f\n" % (case, start, grabcut_iou, start_iou, seconds))
    if not quiet:
        print("GrabCut: %d runs in %.1f s, wrote %s" % (len(scores), time.time() - began, tsv_path(root)))
    return scores


def read_tsv(root):
    """The table written by run_all, or None when it is missing, older than
    any case file (then it no longer describes the cases), older than the
    code that makes it (this file, and the reader and score it uses: then it
    describes other runs) or of another layout (one without the seconds)."""
    path = tsv_path(root)
    if not os.path.exists(path):
        return None
    written = os.path.getmtime(path)
    if any(os.path.getmtime(module) > written for module in (__file__, cases.__file__, netpbm.__file__)):
        return None
    scores = {}
    for job in cases.jobs(root):
        if max(os.path.getmtime(job.image), os.path.getmtime(job.start_mask), os.path.getmtime(job.truth)) > written:
            return None
    with open(path) as f:
        if f.readline().rstrip("\n") != HEADER:
            return None
        for line in f:
            case, start, grabcut_iou, start_iou, seconds = line.rstrip("\n").split("\t")
            scores[(case, start)] = (float(grabcut_iou), float(start_iou), float(seconds))
    if any((job.case, job.start) not in scores for job in cases.jobs(root)):
        return None
    return scores


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "build", "bench-data"), help="where make_cases.py wrote cases/")
    args = parser.parse_args()
    if not cases.jobs(args.root):
        sys.exit("no cases under %s/cases: run make_cases.py first" % args.root)
    run_all(args.root)


if __name__ == "__main__":
    main()
