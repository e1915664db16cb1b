"""Readers for the Debian-packaged imagery the accuracy cases are built from.

Every loader returns an 8-bit RGB array (H x W x 3); silhouettes come back as
boolean masks. Nothing here is downloaded: scikit-image ships its sample data
with python3-skimage, GIMP its patterns with gimp-data, and opencv-doc the
images of OpenCV's examples.
"""

import os
import struct

import cv2
import numpy as np

SKIMAGE_DATA = "/usr/lib/python3/dist-packages/skimage/data"
GIMP_PATTERNS = "/usr/share/gimp/2.0/patterns"
OPENCV_DATA = "/usr/share/doc/opencv-doc/examples/data"
OPENCV_SHAPES = "/usr/share/doc/opencv-doc/examples/shape/data/shape_sample"


def as_rgb(image):
    """Grey, grey+alpha and RGBA arrays become RGB; alpha is dropped."""
    if image.ndim == 2:
        return np.repeat(image[:, :, None], 3, axis=2)
    if image.shape[2] <= 2:
        return np.repeat(image[:, :, :1], 3, axis=2)
    return np.ascontiguousarray(image[:, :, :3])


def read_file(path):
    """Any PNG/JPEG by path, as RGB (OpenCV reads BGR; flipped here)."""
    image = cv2.imread(path, cv2.IMREAD_UNCHANGED)
    if image is None:
        raise FileNotFoundError(path)
    if image.ndim == 3:
        image = image[:, :, [2, 1, 0] + list(range(3, image.shape[2]))]
    return as_rgb(image)


def skimage_photo(name):
    return read_file(os.path.join(SKIMAGE_DATA, name))


def opencv_photo(name):
    return read_file(os.path.join(OPENCV_DATA, name))


def gimp_pattern(relative_path):
    """Reads a GIMP .pat file: a big-endian header of five 32-bit words
    (header size, version, width, height, bytes per pixel), the magic
    'GPAT', the pattern's name, then the pixels row by row."""
    with open(os.path.join(GIMP_PATTERNS, relative_path), "rb") as f:
        data = f.read()
    header_size, version, width, height, depth = struct.unpack(">5I", data[:20])
    if data[20:24] != b"GPAT" or version != 1 or not 1 <= depth <= 4:
        raise ValueError("not a GIMP pattern: " + relative_path)
    pixels = np.frombuffer(data, np.uint8, width * height * depth, header_size)
    return as_rgb(pixels.reshape(height, width, depth))


def skimage_horse():
    """scikit-image's horse: black on white, anti-aliased; the object is
    whatever is darker than mid-grey."""
    horse = cv2.imread(os.path.join(SKIMAGE_DATA, "horse.png"), cv2.IMREAD_UNCHANGED)
    return horse[:, :, 0] < 128


def opencv_shape(number):
    """One of the white-on-black silhouettes of OpenCV's shape examples."""
    shape = cv2.imread(os.path.join(OPENCV_SHAPES, "%d.png" % number), cv2.IMREAD_GRAYSCALE)
    return shape >= 128
