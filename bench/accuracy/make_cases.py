#!/usr/bin/python3
"""Builds the accuracy cases: composites whose object masks are exact by
construction, each with three rough starts.

Every object is a hard-edged paste through a boolean mask, so the mask *is*
the ground truth; blur and noise, where a case wants them, are applied after
the paste and leave the truth alone. Output, per case, under
ROOT/cases/<case>/:

  image.ppm          the scene (P6, 8-bit RGB; grey scenes have R = G = B)
  truth.pgm          255 = object, 0 = not
  start_grown.pgm    the truth dilated by 8-15 px (fixed per case)
  start_ellipse.pgm  one loose ellipse around each object
  start_box.pgm      the bounding box of all objects, 10% larger each way
  about.txt          one line: what the case exercises

and ROOT/previews/<case>.png: the scene with the truth (green), the grown
start (magenta), the ellipses (blue) and the box (yellow) drawn on it.

Usage: make_cases.py [--root DIR] [--only CASE,...] [--if-changed]
"""

import argparse
import hashlib
import os
import sys
import zlib

import cv2
import numpy as np
from scipy import ndimage as ndi
from skimage import filters, measure, morphology, segmentation

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import netpbm  # noqa: E402
import sources  # noqa: E402

# --- composition helpers -----------------------------------------------------


def tile(texture, height, width, dy=0, dx=0):
    """Repeats a texture (a GIMP pattern is one tile) over height x width,
    starting at offset (dy, dx) into the tile."""
    rows = (np.arange(height) + dy) % texture.shape[0]
    columns = (np.arange(width) + dx) % texture.shape[1]
    return texture[rows][:, columns]


def cover(image, height, width, scale=1.0):
    """Scales the image so it covers height x width (times `scale`), then
    crops the centre."""
    factor = max(height / image.shape[0], width / image.shape[1]) * scale
    resized = cv2.resize(
        image,
        (max(width, round(image.shape[1] * factor)), max(height, round(image.shape[0] * factor))),
        interpolation=cv2.INTER_AREA if factor < 1 else cv2.INTER_CUBIC,
    )
    top = (resized.shape[0] - height) // 2
    left = (resized.shape[1] - width) // 2
    return resized[top : top + height, left : left + width]


def crop_to_object(mask):
    rows, columns = np.nonzero(mask)
    return mask[rows.min() : rows.max() + 1, columns.min() : columns.max() + 1]


def resize_mask(mask, longest_side):
    """Crops a silhouette to its extent and scales it so its longer side is
    `longest_side` px. The scaled coverage is thresholded at one half, so the
    result is again an exact boolean mask."""
    mask = crop_to_object(mask)
    factor = longest_side / max(mask.shape)
    size = (max(1, round(mask.shape[1] * factor)), max(1, round(mask.shape[0] * factor)))
    coverage = cv2.resize(mask.astype(np.float32), size, interpolation=cv2.INTER_AREA if factor < 1 else cv2.INTER_LINEAR)
    return coverage >= 0.5


def place(mask, height, width, centre_y, centre_x):
    """Puts a small mask into a height x width frame, centred at the given
    point (the mask must fit)."""
    frame = np.zeros((height, width), bool)
    top = int(round(centre_y - mask.shape[0] / 2))
    left = int(round(centre_x - mask.shape[1] / 2))
    if top < 0 or left < 0 or top + mask.shape[0] > height or left + mask.shape[1] > width:
        raise ValueError("object does not fit the frame")
    frame[top : top + mask.shape[0], left : left + mask.shape[1]] = mask
    return frame


def paste(background, content, mask):
    """Hard-edged composite: content where the mask is set."""
    return np.where(mask[:, :, None], content, background).astype(np.uint8)


def grey(image):
    """Rec. 601 luma, kept as three equal channels."""
    luma = image.astype(np.float64) @ np.array([0.299, 0.587, 0.114])
    return sources.as_rgb(np.clip(np.round(luma), 0, 255).astype(np.uint8))


def blur_and_noise(image, sigma, noise, seed):
    """Gaussian blur then additive Gaussian noise, both on the finished scene."""
    blurred = cv2.GaussianBlur(image.astype(np.float32), (0, 0), sigma) if sigma > 0 else image.astype(np.float32)
    rng = np.random.default_rng(seed)
    noisy = blurred + rng.normal(0.0, noise, image.shape) if noise > 0 else blurred
    return np.clip(np.round(noisy), 0, 255).astype(np.uint8)


def ellipse_mask(height, width, centre_y, centre_x, radius_y, radius_x):
    rows, columns = np.ogrid[:height, :width]
    return ((rows - centre_y) / radius_y) ** 2 + ((columns - centre_x) / radius_x) ** 2 <= 1.0


# --- the coins photo ---------------------------------------------------------


def coins_photo_segmented():
    """The coins photo, a label image of its coins, and the photo with every
    coin painted out. Coins are found by a watershed on the Sobel magnitude
    from dark (background) and bright (coin) markers; each coin mask is eroded
    by 2 px so that every pixel it keeps shows coin, never the dark ground.
    The paint-out covers each coin plus a 7 px rim (its bright halo)."""
    photo = sources.skimage_photo("coins.png")[:, :, 0]
    markers = np.zeros(photo.shape, np.int32)
    markers[photo < 30] = 1
    markers[photo > 150] = 2
    coins = segmentation.watershed(filters.sobel(photo), markers) == 2
    coins = morphology.binary_opening(ndi.binary_fill_holes(coins), morphology.disk(2))
    labels = measure.label(coins)
    labels[measure.label(morphology.remove_small_objects(labels > 0, 500)) == 0] = 0
    labels = measure.label(labels > 0)
    painted = cv2.inpaint(photo, morphology.binary_dilation(labels > 0, morphology.disk(7)).astype(np.uint8), 9, cv2.INPAINT_TELEA)
    eroded = np.zeros_like(labels)
    for label in range(1, labels.max() + 1):
        eroded[morphology.binary_erosion(labels == label, morphology.disk(2))] = label
    return photo, eroded, painted


def coin_at(labels, row, column):
    """The coin whose mask covers the given point of the coins photo."""
    label = labels[row, column]
    if label == 0:
        raise ValueError("no coin at (%d, %d)" % (row, column))
    return labels == label


# --- the cases ----------------------------------------------------------------
# Each returns (image as RGB, list of object masks, one-line description).


def horse_darkened_texture(texture_name, factor):
    texture = sources.skimage_photo(texture_name)
    height, width = texture.shape[:2]
    horse = place(resize_mask(sources.skimage_horse(), 370), height, width, height / 2, width / 2)
    darker = np.round(texture * factor).astype(np.uint8)
    return paste(texture, darker, horse), [horse]


def case_horse_grass():
    image, objects = horse_darkened_texture("grass.png", 0.6)
    return image, objects, "horse silhouette as a darkened copy (x0.6) of grass on the same grass: texture on texture, thin legs, grey"


def case_horse_brick():
    image, objects = horse_darkened_texture("brick.png", 0.6)
    return image, objects, "horse silhouette as a darkened copy (x0.6) of brick on the same brick: regular texture with strong edges, grey"


def case_coins_two():
    photo, labels, painted = coins_photo_segmented()
    large = coin_at(labels, 187, 347)  # the big bright coin on the right
    dark = coin_at(labels, 262, 172)  # a dim coin in the bottom row
    image = np.where(large | dark, photo, painted)
    return sources.as_rgb(image), [large, dark], "two coins of the coins photo (one large and bright, one dim) on the photo's own ground, other coins painted out: two objects, engraved interiors, grey"


def case_coin_gravel():
    photo, labels, _ = coins_photo_segmented()
    coin = crop_to_object(coin_at(labels, 48, 335))
    rows, columns = np.nonzero(labels == labels[48, 335])
    patch = photo[rows.min() : rows.max() + 1, columns.min() : columns.max() + 1]
    factor = 2.5
    size = (round(patch.shape[1] * factor), round(patch.shape[0] * factor))
    patch = cv2.resize(patch, size, interpolation=cv2.INTER_CUBIC)
    coin = cv2.resize(coin.astype(np.float32), size, interpolation=cv2.INTER_LINEAR) >= 0.5
    gravel = sources.skimage_photo("gravel.png")[:, :, 0]
    height, width = 460, 460
    ground = gravel[20 : 20 + height, 30 : 30 + width]
    content = np.zeros_like(ground)
    top, left = 150, 130
    content[top : top + patch.shape[0], left : left + patch.shape[1]] = patch
    mask = np.zeros(ground.shape, bool)
    mask[top : top + coin.shape[0], left : left + coin.shape[1]] = coin
    image = np.where(mask, content, ground)
    return sources.as_rgb(image), [mask], "one coin enlarged 2.5x on gravel: busy grey texture of similar brightness around a textured object"


def case_colour_only():
    """Object and ground share one grey texture and differ only by a colour
    offset along the direction that changes neither Rec. 601 luma nor the
    channel mean, so a luminance edge map sees nothing."""
    base = grey(sources.gimp_pattern("Paper/crinklepaper.pat"))[:, :, 0].astype(np.float64)
    height, width = 480, 560
    base = tile(base, height, width)
    base = 95 + (base - base.min()) * (70 / max(1.0, np.ptp(base)))
    direction = np.cross([0.299, 0.587, 0.114], [1.0, 1.0, 1.0])
    offset = direction * (40 / direction[0])
    pigeon = place(resize_mask(sources.opencv_shape(5), 340), height, width, height / 2, width / 2)
    sign = np.where(pigeon, 1.0, -1.0)[:, :, None]
    image = np.clip(np.round(base[:, :, None] + sign * offset), 0, 255).astype(np.uint8)
    return image, [pigeon], "pigeon silhouette differing from the ground only in hue (equal luma and channel mean, crinkled-paper texture): colour-only contrast"


def case_low_contrast():
    granite = sources.gimp_pattern("Stone/granite1.pat")
    height, width = 420, 560
    ground = tile(granite, height, width)
    content = np.clip(tile(granite, height, width, 37, 51).astype(np.int32) + 14, 0, 255)
    car = place(resize_mask(sources.opencv_shape(7), 380), height, width, height / 2, width / 2)
    image = blur_and_noise(paste(ground, content, car), 0, 4.0, 7)
    return image, [car], "car silhouette of the same granite texture, 14 levels brighter, on granite, light noise: low contrast"


def case_blur_noise():
    height, width = 460, 460
    ground = tile(sources.gimp_pattern("Sky/sky.pat"), height, width)
    wood = tile(sources.gimp_pattern("Wood/wood1.pat"), height, width, 10, 20)
    apple = place(resize_mask(sources.opencv_shape(2), 300), height, width, height / 2, width / 2)
    image = blur_and_noise(paste(ground, wood, apple), 3.0, 20.0, 11)
    return image, [apple], "bitten apple of wood on sky, blurred (sigma 3 px) then noisy (sigma 20): soft edges, noise, a concave bite"


def case_bat_thin():
    height, width = 600, 600
    ground = cover(sources.opencv_photo("fruits.jpg"), height, width)
    leather = tile(sources.gimp_pattern("Animal/leather.pat"), height, width)
    bat = place(resize_mask(sources.opencv_shape(3), 500), height, width, height / 2, width / 2)
    return paste(ground, leather, bat), [bat], "bat of leather on the fruits photo: thin wing tips, deep notches between them, busy colour ground"


def case_jellyfish_thin():
    height, width = 440, 520
    ground = tile(sources.gimp_pattern("Water/pool.pat"), height, width)
    cat = cover(sources.skimage_photo("chelsea.png"), height, width)
    jelly = place(resize_mask(sources.opencv_shape(9), 420), height, width, height / 2, width / 2)
    return paste(ground, cat, jelly), [jelly], "jellyfish of cat-photo content on pool water: a row of thin tentacles with narrow gaps"


def case_star_concave():
    height, width = 480, 480
    ground = tile(sources.gimp_pattern("Fabric/burlap.pat"), height, width)
    coffee = cover(sources.skimage_photo("coffee.png"), height, width)
    star = place(resize_mask(sources.opencv_shape(18), 400), height, width, height / 2, width / 2)
    return paste(ground, coffee, star), [star], "twelve-pointed star of coffee-photo content on burlap: sharp tips and deep, narrow concavities"


def case_several_objects():
    height, width = 500, 640
    ground = tile(sources.gimp_pattern("Stone/rock.pat"), height, width)
    fills = [
        (1, 170, 140, 130, "Food/choc_swirl.pat"),
        (19, 160, 150, 470, "Legacy/pastel.pat"),
        (8, 220, 360, 300, "Wood/walnut.pat"),
    ]
    image, objects = ground, []
    for shape, size, centre_y, centre_x, pattern in fills:
        mask = place(resize_mask(sources.opencv_shape(shape), size), height, width, centre_y, centre_x)
        image = paste(image, tile(sources.gimp_pattern(pattern), height, width), mask)
        objects.append(mask)
    return image, objects, "three objects (apple, heart, car) of three patterns on rock: several objects, one ellipse each"


def case_ring_hole():
    height, width = 460, 520
    ground = tile(sources.gimp_pattern("Plant/leaves.pat"), height, width)
    leopard = tile(sources.gimp_pattern("Animal/leopard.pat"), height, width)
    outer = ellipse_mask(height, width, 230, 260, 160, 190)
    hole = ellipse_mask(height, width, 215, 280, 70, 85)
    ring = outer & ~hole
    return paste(ground, leopard, ring), [ring], "leopard-skin ring on leaves: an object with a large hole showing the ground"


def case_cat_horse_coffee():
    coffee = sources.skimage_photo("coffee.png")
    height, width = coffee.shape[:2]
    cat = cover(sources.skimage_photo("chelsea.png"), height, width)
    horse = place(resize_mask(sources.skimage_horse(), 420), height, width, height / 2, width / 2)
    return paste(coffee, cat, horse), [horse], "horse-shaped cut of the cat photo on the coffee photo: photo on photo, similar warm colours"


def case_rocket_horse_coffee():
    coffee = sources.skimage_photo("coffee.png")
    height, width = coffee.shape[:2]
    rocket = cover(sources.skimage_photo("rocket.jpg"), height, width)
    horse = place(resize_mask(sources.skimage_horse(), 420), height, width, height / 2, width / 2)
    return paste(coffee, rocket, horse), [horse], "horse-shaped cut of the rocket photo (mostly sky) on the coffee photo: colour composite, object clearly apart"


def case_astronaut_pigeon_motorcycle():
    motorcycle = cover(sources.skimage_photo("motorcycle_left.png"), 500, 660)
    height, width = motorcycle.shape[:2]
    astronaut = cover(sources.skimage_photo("astronaut.png"), height, width)
    pigeon = place(resize_mask(sources.opencv_shape(6), 400), height, width, height / 2, width / 2)
    return paste(motorcycle, astronaut, pigeon), [pigeon], "pigeon-shaped cut of the astronaut photo on the motorcycle photo: object parts that look like the ground"


def case_u_flat():
    height, width = 400, 400
    rows, columns = np.ogrid[:height, :width]
    outer = (rows >= 90) & (rows < 320) & (columns >= 90) & (columns < 310)
    notch = (rows < 250) & (columns >= 160) & (columns < 240)
    u_shape = outer & ~notch
    image = np.where(u_shape, 70, 190).astype(np.uint8)
    image = blur_and_noise(sources.as_rgb(image), 1.0, 6.0, 3)
    return image, [u_shape], "dark U on a flat light ground: a deep rectangular notch (80 x 160 px) the starts bridge"


CASES = {
    "horse_grass": case_horse_grass,
    "horse_brick": case_horse_brick,
    "coins_two": case_coins_two,
    "coin_gravel": case_coin_gravel,
    "colour_only": case_colour_only,
    "low_contrast": case_low_contrast,
    "blur_noise": case_blur_noise,
    "bat_thin": case_bat_thin,
    "jellyfish_thin": case_jellyfish_thin,
    "star_concave": case_star_concave,
    "several_objects": case_several_objects,
    "ring_hole": case_ring_hole,
    "cat_horse_coffee": case_cat_horse_coffee,
    "rocket_horse_coffee": case_rocket_horse_coffee,
    "astronaut_pigeon_motorcycle": case_astronaut_pigeon_motorcycle,
    "u_flat": case_u_flat,
}

# --- the starts ---------------------------------------------------------------


def grow_radius(name):
    """8-15 px, fixed per case by a checksum of its name."""
    return 8 + zlib.crc32(name.encode()) % 8


def start_grown(truth, radius):
    return morphology.binary_dilation(truth, morphology.disk(radius))


def start_ellipse(objects, shape):
    """Per object an axis-parallel ellipse centred on its bounding box, with
    the box's aspect, scaled to just contain every object pixel and then
    loosened by 8% and 6 px."""
    start = np.zeros(shape, bool)
    for mask in objects:
        rows, columns = np.nonzero(mask)
        centre_y = (rows.min() + rows.max()) / 2
        centre_x = (columns.min() + columns.max()) / 2
        half_y = (rows.max() - rows.min()) / 2 + 1
        half_x = (columns.max() - columns.min()) / 2 + 1
        reach = np.sqrt(((rows - centre_y) / half_y) ** 2 + ((columns - centre_x) / half_x) ** 2).max()
        start |= ellipse_mask(shape[0], shape[1], centre_y, centre_x, reach * half_y * 1.08 + 6, reach * half_x * 1.08 + 6)
    return start


def start_box(truth):
    """The bounding box of all objects, 5% of its size added on each side
    (10% larger each way, at least 3 px), clipped to the image."""
    rows, columns = np.nonzero(truth)
    grow_y = max(3, round(0.05 * (rows.max() - rows.min() + 1)))
    grow_x = max(3, round(0.05 * (columns.max() - columns.min() + 1)))
    start = np.zeros(truth.shape, bool)
    start[max(0, rows.min() - grow_y) : rows.max() + 1 + grow_y, max(0, columns.min() - grow_x) : columns.max() + 1 + grow_x] = True
    return start


def outline(canvas, mask, colour):
    contours, _ = cv2.findContours(mask.astype(np.uint8), cv2.RETR_LIST, cv2.CHAIN_APPROX_NONE)
    cv2.drawContours(canvas, contours, -1, colour, 1)


# What write_case leaves in each case folder.
CASE_FILES = ("image.ppm", "truth.pgm", "start_grown.pgm", "start_ellipse.pgm", "start_box.pgm", "about.txt")


def write_case(root, name, build):
    image, objects, about = build()
    truth = np.zeros(image.shape[:2], bool)
    for mask in objects:
        if mask.shape != truth.shape or not mask.any():
            raise ValueError(name + ": object mask does not match the image")
        truth |= mask
    starts = {
        "grown": start_grown(truth, grow_radius(name)),
        "ellipse": start_ellipse(objects, truth.shape),
        "box": start_box(truth),
    }
    folder = os.path.join(root, "cases", name)
    os.makedirs(folder, exist_ok=True)
    netpbm.write(os.path.join(folder, "image.ppm"), image)
    netpbm.write_mask(os.path.join(folder, "truth.pgm"), truth)
    for start, mask in starts.items():
        if not mask[truth].all():
            raise ValueError("%s: start %s does not contain the object" % (name, start))
        netpbm.write_mask(os.path.join(folder, "start_%s.pgm" % start), mask)
    with open(os.path.join(folder, "about.txt"), "w") as f:
        f.write(about + "\n")

    preview = cv2.cvtColor(image, cv2.COLOR_RGB2BGR)
    outline(preview, starts["box"], (0, 255, 255))
    outline(preview, starts["ellipse"], (255, 0, 0))
    outline(preview, starts["grown"], (255, 0, 255))
    outline(preview, truth, (0, 255, 0))
    os.makedirs(os.path.join(root, "previews"), exist_ok=True)
    cv2.imwrite(os.path.join(root, "previews", name + ".png"), preview)
    return image.shape, truth.mean()


def generator_digest():
    """Names the code that made the cases: this script and the readers."""
    digest = hashlib.sha256()
    for module in (__file__, sources.__file__, netpbm.__file__):
        with open(module, "rb") as f:
            digest.update(f.read())
    return digest.hexdigest()[:16]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "build", "bench-data"), help="output root (cases/ and previews/ go below it)")
    parser.add_argument("--only", default="", help="comma-separated case names (default: all)")
    parser.add_argument("--if-changed", action="store_true", help="do nothing when the cases were made by this very code and are all there")
    args = parser.parse_args()
    stamp = os.path.join(args.root, "cases", "GENERATOR")
    digest = generator_digest()
    names = [n for n in args.only.split(",") if n] or list(CASES)
    # Made by this very code, and every case still there: a case folder
    # removed since would otherwise drop out of the table unnoticed.
    if args.if_changed and os.path.exists(stamp) and open(stamp).read().strip() == digest and all(
        os.path.exists(os.path.join(args.root, "cases", name, file)) for name in names for file in CASE_FILES
    ):
        print("cases under %s are up to date" % os.path.dirname(stamp))
        return
    for name in names:
        shape, fraction = write_case(args.root, name, CASES[name])
        print("%-28s %4d x %-4d object %4.1f%%" % (name, shape[1], shape[0], 100 * fraction))
    if not args.only:
        with open(stamp, "w") as f:
            f.write(digest + "\n")


if __name__ == "__main__":
    main()
