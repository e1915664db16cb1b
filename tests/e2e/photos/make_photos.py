#!/usr/bin/python3
"""Writes the photographic scenes of the object scenarios into a folder:
scikit-image's horse silhouette as a darkened patch of its grass and brick
textures pasted onto the texture, and its coins photo, each with the true
object mask and the rough starts a user would draw (8-bit grey PNGs, object
255). Usage: make_photos.py OUT_DIR"""
import os
import sys

import numpy as np
from scipy import ndimage as ndi
from skimage import filters, io, measure, morphology, segmentation

DATA = "/usr/lib/python3/dist-packages/skimage/data"
out = sys.argv[1]
os.makedirs(out, exist_ok=True)


def save(name, image):
    io.imsave(os.path.join(out, name), np.asarray(image, dtype=np.uint8), check_contrast=False)


def mask(values):
    return np.where(values, 255, 0).astype(np.uint8)


def ellipse_around(shape, box, margin):
    """A loose ellipse around a bounding box, as a quick hand would draw it."""
    r0, c0, r1, c1 = box
    rows, cols = np.mgrid[0 : shape[0], 0 : shape[1]] + 0.5
    cr, cc = (r0 + r1) / 2, (c0 + c1) / 2
    ar, ac = (r1 - r0) / 2 * 1.3 + margin, (c1 - c0) / 2 * 1.3 + margin
    return ((rows - cr) / ar) ** 2 + ((cols - cc) / ac) ** 2 <= 1


horse = io.imread(os.path.join(DATA, "horse.png"))[..., 0] < 128
h, w = horse.shape
save("horse_truth.png", mask(horse))
save("horse_grown.png", mask(ndi.binary_dilation(horse, morphology.disk(12))))
box = measure.regionprops(horse.astype(np.uint8))[0].bbox
save("horse_ellipse.png", mask(ellipse_around(horse.shape, box, 4)))
for texture in ("grass", "brick"):
    t = io.imread(os.path.join(DATA, texture + ".png")).astype(np.float64)
    ground = t[:h, :w]
    patch = t[150 : 150 + h, 100 : 100 + w] * 0.6
    save("horse_%s.png" % texture, np.where(horse, patch, ground).round())

coins = io.imread(os.path.join(DATA, "coins.png"))
save("coins.png", coins)
# The true coins: a watershed of the edge map from sure ground and sure coin.
markers = np.zeros_like(coins)
markers[coins < 30] = 1
markers[coins > 150] = 2
labels, _ = ndi.label(ndi.binary_fill_holes(segmentation.watershed(filters.sobel(coins), markers) - 1))
# A large bright coin on the right and a dark one at the lower left.
for name, (row, col) in (("coin_large", (187, 347)), ("coin_dark", (260, 46))):
    coin = labels == labels[row, col]
    save(name + "_truth.png", mask(coin))
    box = measure.regionprops(coin.astype(np.uint8))[0].bbox
    save(name + "_start.png", mask(ellipse_around(coins.shape, box, -4)))
