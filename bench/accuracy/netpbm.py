"""Binary PPM (P6) and PGM (P5) files, 8 bits per sample: the exchange format
between the case generator, the tools under test and the scorer."""

import numpy as np


def write(path, image):
    """Grey (H x W) arrays become P5, RGB (H x W x 3) arrays P6."""
    image = np.ascontiguousarray(image, dtype=np.uint8)
    if not (image.ndim == 2 or (image.ndim == 3 and image.shape[2] == 3)):
        raise ValueError("%s: expected a grey or RGB array, got shape %s" % (path, image.shape))
    magic = b"P5" if image.ndim == 2 else b"P6"
    height, width = image.shape[:2]
    with open(path, "wb") as f:
        f.write(b"%s\n%d %d\n255\n" % (magic, width, height))
        f.write(image.tobytes())


def write_mask(path, mask):
    """A boolean mask as P5: 255 inside, 0 outside."""
    write(path, np.where(mask, 255, 0).astype(np.uint8))


def read(path):
    """Reads P5/P6 (maxval up to 255; comments allowed in the header)."""
    with open(path, "rb") as f:
        data = f.read()
    fields, position = [], 0
    while len(fields) < 4:
        while data[position : position + 1].isspace():
            position += 1
        if data[position : position + 1] == b"#":
            position = data.index(b"\n", position) + 1
            continue
        end = position
        while not data[end : end + 1].isspace():
            end += 1
        fields.append(data[position:end])
        position = end
    magic, width, height, maxval = fields[0], int(fields[1]), int(fields[2]), int(fields[3])
    if magic not in (b"P5", b"P6") or maxval > 255:
        raise ValueError("%s: only 8-bit P5/P6 is read" % path)
    channels = 3 if magic == b"P6" else 1
    pixels = np.frombuffer(data, np.uint8, width * height * channels, position + 1)
    return pixels.reshape((height, width, 3) if channels == 3 else (height, width))


def read_mask(path, threshold=128):
    """A P5 coverage map as a boolean mask: inside where >= threshold. An RGB
    file counts by its first channel."""
    image = read(path)
    if image.ndim == 3:
        image = image[:, :, 0]
    return image >= threshold
