"""The generated cases on disk, the runs to score (one per case and start)
and the score itself."""

import os
from dataclasses import dataclass

import numpy as np

import netpbm

STARTS = ("grown", "ellipse", "box")


@dataclass(frozen=True)
class Job:
    """One run: a case's scene and one of its starts."""

    case: str
    start: str
    folder: str

    @property
    def image(self):
        return os.path.join(self.folder, "image.ppm")

    @property
    def start_mask(self):
        return os.path.join(self.folder, "start_%s.pgm" % self.start)

    @property
    def truth(self):
        return os.path.join(self.folder, "truth.pgm")


def case_names(root):
    folder = os.path.join(root, "cases")
    if not os.path.isdir(folder):
        return []
    return sorted(n for n in os.listdir(folder) if os.path.isfile(os.path.join(folder, n, "truth.pgm")))


def jobs(root, only=()):
    """Every case and start under ROOT/cases, in a fixed order."""
    return [
        Job(name, start, os.path.join(root, "cases", name))
        for name in case_names(root)
        if not only or name in only
        for start in STARTS
    ]


def iou(mask, truth):
    """Intersection over union; a wrong-sized mask scores 0."""
    if mask is None or mask.shape != truth.shape:
        return 0.0
    union = np.logical_or(mask, truth).sum()
    return float(np.logical_and(mask, truth).sum() / union) if union else 1.0


def about(job):
    path = os.path.join(job.folder, "about.txt")
    return open(path).read().strip() if os.path.exists(path) else ""


def read_truth(job):
    return netpbm.read_mask(job.truth)
