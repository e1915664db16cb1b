# End-to-end scenarios for the GIMP 3 host, run inside a headless GIMP 3 by
# the Python batch interpreter (run_scenario.sh). Each scenario_NAME prints
# PASS:/FAIL: lines; the runner fails a scenario on any FAIL, on a missing
# closing line and on a crash. They mirror the 2.10 scenarios in tests/e2e.
import math
import struct
import sys
import traceback

import gi

gi.require_version("Gimp", "3.0")
gi.require_version("Gegl", "0.4")
from gi.repository import Gegl, Gimp  # noqa: E402

PDB = Gimp.get_pdb()
BASIC = "vilo-plug-in"
ADVANCED = "vilo-plug-in-advanced"
SETTING_NAMES = ["iterations", "image-force", "gvf-iterations", "gvf-noise", "tension",
                 "flexure", "image-weight", "stopping", "iterations-force", "auto-iterations",
                 "gaussian-blur", "blur-radius", "export-path"]
# The defaults of a run that names no setting: the defaults record, with the
# 7th and 8th arguments crossed as on 2.10.
SETTING_DEFAULTS = [500, 1, 40, 0.2, 0.7, 1.0, 2.0, 1, 1, 1, 0, 5.0, 0]
failures = 0


def check(condition, what):
    global failures
    if not condition:
        failures += 1
    print(("PASS: " if condition else "FAIL: ") + what, flush=True)
    return condition


class Disc:
    def __init__(self, cx, cy, r):
        self.cx, self.cy, self.r = cx, cy, r

    def contains(self, x, y):
        return (x - self.cx) ** 2 + (y - self.cy) ** 2 <= self.r ** 2


DISC = Disc(60, 50, 28)


def rectangle(w, h):
    return Gegl.Rectangle.new(0, 0, w, h)


def disc_image(w=120, h=100, disc=DISC, inside=40, outside=220, alpha=False, gray=False):
    """A clean disc of one grey on a field of another, pixel centres decide."""
    base = Gimp.ImageBaseType.GRAY if gray else Gimp.ImageBaseType.RGB
    image = Gimp.Image.new(w, h, base)
    if gray:
        kind, fmt, channels = (Gimp.ImageType.GRAYA_IMAGE, "Y'A u8", 2) if alpha else (
            Gimp.ImageType.GRAY_IMAGE, "Y' u8", 1)
    else:
        kind, fmt, channels = (Gimp.ImageType.RGBA_IMAGE, "R'G'B'A u8", 4) if alpha else (
            Gimp.ImageType.RGB_IMAGE, "R'G'B' u8", 3)
    layer = Gimp.Layer.new(image, "disc", w, h, kind, 100, Gimp.LayerMode.NORMAL)
    image.insert_layer(layer, None, 0)
    data = bytearray()
    colours = channels - (1 if alpha else 0)
    for y in range(h):
        for x in range(w):
            value = inside if disc.contains(x + 0.5, y + 0.5) else outside
            data += bytes([value] * colours)
            if alpha:
                data.append(255)
    buffer = layer.get_buffer()
    buffer.set(rectangle(w, h), fmt, bytes(data))
    buffer.flush()
    return image, layer


def pixels(drawable, fmt):
    w, h = drawable.get_width(), drawable.get_height()
    return drawable.get_buffer().get(rectangle(w, h), 1.0, fmt, Gegl.AbyssPolicy.NONE)


def selection_mask(image):
    """The mask as the 2.10 scenarios read it: 8-bit perceptual values, so a
    half-selected pixel is 128 on both hosts' scales."""
    w, h = image.get_width(), image.get_height()
    return image.get_selection().get_buffer().get(rectangle(w, h), 1.0, "Y' u8",
                                                  Gegl.AbyssPolicy.NONE)


def overlap(image, inside):
    """Intersection over union of the selection (half-selected counts) and a shape."""
    mask = selection_mask(image)
    w = image.get_width()
    both = either = 0
    for i, value in enumerate(mask):
        x, y = i % w, i // w
        selected = value >= 128
        shape = inside(x + 0.5, y + 0.5)
        both += selected and shape
        either += selected or shape
    return both / either if either else 0.0


def path_names(image):
    return [path.get_name() for path in image.get_paths()]


def layer_ids(image):
    return [layer.get_id() for layer in image.get_layers()]


def call(name, image, drawables, mode=Gimp.RunMode.NONINTERACTIVE, **settings):
    """Runs a procedure with named settings ('_' for '-'); returns its status."""
    procedure = PDB.lookup_procedure(name)
    config = procedure.create_config()
    config.set_property("run-mode", mode)
    config.set_property("image", image)
    config.set_core_object_array("drawables", drawables)
    for key, value in settings.items():
        config.set_property(key.replace("_", "-"), value)
    result = procedure.run(config)
    return result.index(0)


def add_path(image, name, strokes, closed):
    path = Gimp.Path.new(image, name)
    image.insert_path(path, None, 0)
    for points in strokes:
        path.stroke_new_from_points(Gimp.PathStrokeType.BEZIER, points, closed)
    return path


def stroke_points(path, stroke):
    kind, points, closed = path.stroke_get_points(stroke)
    return list(points), closed


# -- registration -------------------------------------------------------------

def scenario_registration():
    for name, menu in ((BASIC, "<Image>/Select"), (ADVANCED, "<Image>/Tools/Selection Tools")):
        procedure = PDB.lookup_procedure(name)
        if not check(procedure is not None, name + " is registered"):
            continue
        names = [spec.name for spec in procedure.get_arguments()]
        check(names == ["run-mode", "image", "drawables"] + SETTING_NAMES,
              name + " takes its arguments in the 2.10 order: " + " ".join(names))
        defaults = [spec.get_default_value() for spec in procedure.get_arguments()[3:]]
        check(all(abs(a - b) < 1e-12 for a, b in zip(defaults, SETTING_DEFAULTS))
              and len(defaults) == len(SETTING_DEFAULTS),
              name + " defaults are the defaults record: " + repr(defaults))
        iterations = procedure.get_arguments()[3]
        check(iterations.minimum < 0 and iterations.maximum >= 2 ** 31 - 1,
              name + " takes any iteration count, as 2.10 did")
        check(procedure.get_menu_paths() == [menu], name + " sits in " + menu)
        check(procedure.get_menu_label() == "Vilo plugin", name + " is labelled Vilo plugin")
        check(procedure.get_image_types() == "RGB*, GRAY*, INDEXED*", name + " image types")
        # GIMP files the help id under the plug-in's help domain.
        help_id = procedure.get_help_id()
        check(help_id == "https://vilo.example.org/help?" + name, name + " help id: " + help_id)


# -- runs -----------------------------------------------------------------------

def scenario_frame_outline_without_selection_or_paths():
    image, layer = disc_image()
    layers = layer_ids(image)
    status = call(BASIC, image, [layer])
    check(status == Gimp.PDBStatusType.SUCCESS, "the run succeeds")
    check(not Gimp.Selection.is_empty(image), "a selection grew from the frame")
    check(layer_ids(image) == layers, "the layer stack is as before")
    check(path_names(image) == [], "no path is left behind")
    score = overlap(image, DISC.contains)
    print("overlap with the disc from the frame: %.3f" % score)
    check(score >= 0.95, "the frame closes in on the disc (overlap %.3f)" % score)


def scenario_disc_from_a_rough_selection():
    image, layer = disc_image()
    pixels_before = pixels(layer, "R'G'B' u8")
    # Larger than the disc and off its centre, as a quick hand would draw it.
    image.select_ellipse(Gimp.ChannelOps.REPLACE, 24, 16, 84, 74)
    status = call(BASIC, image, [layer])
    check(status == Gimp.PDBStatusType.SUCCESS, "the run succeeds")
    check(path_names(image) == [], "the path GIMP traced from the selection is removed")
    check(pixels(layer, "R'G'B' u8") == pixels_before, "the user's pixels are unchanged")
    score = overlap(image, DISC.contains)
    print("overlap with the disc from a rough selection: %.3f" % score)
    check(score >= 0.95, "the selection hugs the disc (overlap %.3f)" % score)


def scenario_user_paths_are_kept_while_the_selection_is_traced():
    image, layer = disc_image()
    add_path(image, "user path", [[5, 5, 5, 5, 5, 5, 30, 5, 30, 5, 30, 5, 30, 30, 30, 30,
                                   30, 30]], False)
    image.select_ellipse(Gimp.ChannelOps.REPLACE, 24, 16, 84, 74)
    call(BASIC, image, [layer])
    check(path_names(image) == ["user path"], "only the user's path is left: %r"
          % path_names(image))
    score = overlap(image, DISC.contains)
    check(score >= 0.95, "the selection still starts from the traced outline (%.3f)" % score)


def scenario_open_first_stroke_of_first_path_is_closed_and_others_untouched():
    image, layer = disc_image()
    first = [20, 20, 20, 20, 20, 20, 100, 20, 100, 20, 100, 20,
             100, 85, 100, 85, 100, 85, 20, 85, 20, 85, 20, 85]
    second = [5, 5, 6, 6, 7, 7, 30, 5, 31, 6, 32, 7]
    path = add_path(image, "user path", [first, second], False)
    status = call(BASIC, image, [layer])
    check(status == Gimp.PDBStatusType.SUCCESS, "the run succeeds")
    strokes = path.get_strokes()
    if not check(len(strokes) == 2, "the path keeps its 2 strokes"):
        return
    points, closed = stroke_points(path, strokes[0])
    check(points == first and closed, "the first stroke has its points and is closed now")
    points, closed = stroke_points(path, strokes[1])
    check(points == second and not closed, "the second stroke is unchanged and still open")
    check(path_names(image) == ["user path"], "only the user's path is in the image")
    score = overlap(image, DISC.contains)
    print("overlap with the disc from a path: %.3f" % score)
    # A rectangle closes in less tightly than an ellipse; both hosts agree
    # on this run to the pixel (bench/hosts/compare.sh).
    check(score >= 0.9, "the selection from the path hugs the disc (%.3f)" % score)


def scenario_export_path_keeps_one_closed_vilo_path():
    image, layer = disc_image()
    call(BASIC, image, [layer], export_path=0)
    check(path_names(image) == [], "export-path 0 keeps no path")
    Gimp.Selection.none(image)
    call(BASIC, image, [layer], export_path=2)
    if not check(path_names(image) == ["Vilo path"], "a non-zero export-path keeps Vilo path"):
        return
    path = image.get_paths()[0]
    strokes = path.get_strokes()
    points, closed = stroke_points(path, strokes[0])
    check(len(strokes) == 1 and closed, "the path holds one closed stroke")
    check(len(points) > 0 and len(points) % 6 == 0,
          "the stroke is whole Bezier triples (%d doubles)" % len(points))


def scenario_blur_changes_neither_layers_nor_user_pixels():
    image, layer = disc_image()
    before = pixels(layer, "R'G'B' u8")
    layers = layer_ids(image)
    status = call(BASIC, image, [layer], gaussian_blur=1, blur_radius=3.0)
    check(status == Gimp.PDBStatusType.SUCCESS, "the blurred run succeeds")
    check(pixels(layer, "R'G'B' u8") == before, "the user's pixels are unchanged")
    check(layer_ids(image) == layers, "the layer stack is as before")
    score = overlap(image, DISC.contains)
    check(score >= 0.9, "the blurred run still finds the disc (%.3f)" % score)
    status = call(BASIC, image, [layer], gaussian_blur=1, blur_radius=-2.0)
    check(status == Gimp.PDBStatusType.SUCCESS, "a radius the blur refuses runs unblurred")


def scenario_blurred_float_layer_with_a_nan_or_infinite_pixel_selects_as_without_it():
    # One odd pixel in a corner of a float layer, far from the object: the
    # blur must not carry it over the layer and leave the snake nothing to see.
    # This host blurs the 8-bit values it reads, where no such value is left;
    # a blur in the layer's own float values, as 2.10 does, would spread it.
    nan, inf = float("nan"), float("inf")
    cases = (("NaN colour", nan, False), ("infinite colour", inf, False),
             ("minus infinite colour", -inf, False), ("NaN alpha", nan, True),
             ("infinite alpha", inf, True))

    def float_disc():
        image, layer = disc_image(alpha=True)
        image.convert_precision(Gimp.Precision.FLOAT_LINEAR)
        image.select_ellipse(Gimp.ChannelOps.REPLACE, 24, 16, 84, 74)
        return image, layer

    def selected(image):
        return [value >= 128 for value in selection_mask(image)]
    clean, clean_layer = float_disc()
    status = call(BASIC, clean, [clean_layer], gaussian_blur=1)
    check(status == Gimp.PDBStatusType.SUCCESS, "the clean layer's run succeeds (%s)" % status)
    expected = selected(clean)
    corner = Gegl.Rectangle.new(4, 4, 1, 1)
    for what, value, in_alpha in cases:
        image, layer = float_disc()
        pixel = [0.8, 0.8, 0.8, 1.0]
        for k in ((3,) if in_alpha else (0, 1, 2)):
            pixel[k] = value
        buffer = layer.get_buffer()
        buffer.set(corner, "RGBA float", struct.pack("<4f", *pixel))
        buffer.flush()
        stored = struct.unpack("<4f", layer.get_buffer().get(corner, 1.0, "RGBA float",
                                                             Gegl.AbyssPolicy.NONE))
        check(not all(math.isfinite(v) for v in stored), "%s: the layer holds it: %r"
              % (what, stored))
        status = call(BASIC, image, [layer], gaussian_blur=1)
        got = selected(image)
        both = sum(a and b for a, b in zip(got, expected))
        either = sum(a or b for a, b in zip(got, expected))
        iou = both / either if either else 0.0
        print("%s: IoU with the clean layer's selection %.3f" % (what, iou))
        check(status == Gimp.PDBStatusType.SUCCESS and iou >= 0.97,
              "%s: the selection is the clean layer's (%s, IoU %.3f)" % (what, status, iou))


def scenario_layer_with_alpha_and_grey_layers_are_selected():
    for alpha, gray in ((True, False), (False, True), (True, True)):
        image, layer = disc_image(alpha=alpha, gray=gray)
        status = call(BASIC, image, [layer])
        check(status == Gimp.PDBStatusType.SUCCESS, "alpha %s grey %s: success" % (alpha, gray))
        check(layer.has_alpha() == alpha, "the layer keeps its alpha state")
        score = overlap(image, DISC.contains)
        check(score >= 0.95, "alpha %s grey %s: the disc is found (%.3f)" % (alpha, gray, score))


def scenario_indexed_image_keeps_the_initial_outline():
    image, layer = disc_image()
    image.convert_indexed(Gimp.ConvertDitherType.NONE, Gimp.ConvertPaletteType.GENERATE, 4,
                          False, False, "")
    layer = image.get_layers()[0]
    status = call(BASIC, image, [layer])
    check(status == Gimp.PDBStatusType.SUCCESS, "the run on an indexed image succeeds")
    score = overlap(image, lambda x, y: True)
    check(score >= 0.97, "the selection is the frame it started from (%.3f of the image)" % score)


def scenario_offset_layer_result_lies_on_its_pixels():
    image = Gimp.Image.new(200, 160, Gimp.ImageBaseType.RGB)
    _, source = disc_image()
    layer = Gimp.Layer.new_from_drawable(source, image)
    image.insert_layer(layer, None, 0)
    layer.set_offsets(50, 40)
    call(BASIC, image, [layer])
    shifted = Disc(DISC.cx + 50, DISC.cy + 40, DISC.r)
    score = overlap(image, shifted.contains)
    print("overlap with the offset disc: %.3f" % score)
    check(score >= 0.95, "the selection lies on the layer's disc (%.3f)" % score)


def scenario_wrong_drawable_count_is_a_calling_error():
    image, layer = disc_image()
    second = Gimp.Layer.new(image, "second", 120, 100, Gimp.ImageType.RGB_IMAGE, 100,
                            Gimp.LayerMode.NORMAL)
    image.insert_layer(second, None, 0)
    image.select_ellipse(Gimp.ChannelOps.REPLACE, 24, 16, 84, 74)
    mask = selection_mask(image)
    for drawables in ([], [layer, second]):
        for name in (BASIC, ADVANCED):
            status = call(name, image, drawables)
            check(status == Gimp.PDBStatusType.CALLING_ERROR,
                  "%s with %d drawables is a calling error (%s)" % (name, len(drawables), status))
    check(selection_mask(image) == mask, "the selection is as before")
    check(path_names(image) == [], "no path was made")


def scenario_settings_whose_fit_overflows_are_an_execution_error():
    # Any double is taken, as on 2.10; one so large that the snake's points
    # stop being finite leaves no fit: the call fails and the image is as
    # before, rather than passing the initial outline off as a result.
    for what, settings, select in (("tension 1e308", {"tension": 1e308}, True),
                                   ("GVF noise 1e308", {"gvf_noise": 1e308}, True),
                                   ("tension 1e308 from the frame", {"tension": 1e308}, False)):
        image, layer = disc_image()
        if select:
            image.select_ellipse(Gimp.ChannelOps.REPLACE, 24, 16, 84, 74)
        mask = selection_mask(image)
        image.clean_all()
        status = call(BASIC, image, [layer], export_path=1, **settings)
        check(status == Gimp.PDBStatusType.EXECUTION_ERROR,
              "%s: an execution error (%s: %s)" % (what, status, PDB.get_last_error()))
        check(selection_mask(image) == mask and path_names(image) == [],
              "%s: the selection is as before, no path is left" % what)


def scenario_multi_part_selection_keeps_every_part():
    # A dark disc, and a dark ring with a light hole, on a light field.
    w, h = 240, 120
    image = Gimp.Image.new(w, h, Gimp.ImageBaseType.RGB)
    layer = Gimp.Layer.new(image, "parts", w, h, Gimp.ImageType.RGB_IMAGE, 100,
                           Gimp.LayerMode.NORMAL)
    image.insert_layer(layer, None, 0)
    data = bytearray()
    for y in range(h):
        for x in range(w):
            px, py = x + 0.5, y + 0.5
            ring = 16 ** 2 < (px - 175) ** 2 + (py - 60) ** 2 <= 38 ** 2
            dark = (px - 60) ** 2 + (py - 60) ** 2 <= 30 ** 2 or ring
            data += bytes([40 if dark else 220] * 3)
    layer.get_buffer().set(rectangle(w, h), "R'G'B' u8", bytes(data))
    # Rough outlines of both, the ring's with a hole inside its own.
    image.select_ellipse(Gimp.ChannelOps.REPLACE, 22, 20, 78, 80)
    image.select_ellipse(Gimp.ChannelOps.ADD, 128, 13, 94, 94)
    image.select_ellipse(Gimp.ChannelOps.SUBTRACT, 162, 47, 26, 26)
    status = call(BASIC, image, [layer])
    check(status == Gimp.PDBStatusType.SUCCESS, "the run succeeds")
    mask = selection_mask(image)
    check(mask[60 * w + 60] >= 128, "the disc is selected")
    check(mask[30 * w + 175] >= 128 and mask[92 * w + 175] >= 128, "the ring is selected")
    check(mask[60 * w + 175] < 128, "the ring's hole stays a hole")
    check(mask[60 * w + 120] < 128, "the field between them is not selected")


def scenario_outline_that_encloses_nothing_leaves_the_selection():
    for what, stroke, side in (("a stroke of one anchor", [40, 40, 40, 40, 40, 40], 0),
                               ("a stroke of two anchors", [20, 20, 20, 20, 20, 20, 90, 70, 90,
                                                            70, 90, 70], 0),
                               ("a selection of a few pixels", None, 4),
                               # the host traces no path around it at all
                               ("a selection of 2 x 2 pixels", None, 2)):
        image, layer = disc_image(inside=255, outside=255)  # nothing to move towards
        path = None
        if stroke is None:
            image.select_rectangle(Gimp.ChannelOps.REPLACE, 50, 50, side, side)
        else:
            path = add_path(image, "user path", [stroke], False)
        mask = selection_mask(image)
        names = path_names(image)
        status = call(BASIC, image, [layer], export_path=1)
        check(status == Gimp.PDBStatusType.EXECUTION_ERROR,
              "%s: an execution error (%s)" % (what, status))
        check(selection_mask(image) == mask, "%s: the selection is as it was" % what)
        check(path_names(image) == names, "%s: no path is left" % what)
        if path is not None:
            # The run starts from the stroke closed, but a failed run must
            # not leave the user's own stroke closed.
            strokes = path.get_strokes()
            points, closed = stroke_points(path, strokes[0]) if strokes else (None, None)
            check(len(strokes) == 1 and points == stroke and not closed,
                  "%s: the user's stroke is as it was (%d strokes, closed %s)"
                  % (what, len(strokes), closed))


def scenario_outline_of_no_area_over_an_object_leaves_the_selection():
    # Over a disc the image force keeps such outlines from shrinking to a
    # point: they end as slivers of no area, whose antialiased edge selects
    # no pixel even half. That is no result: the run fails and changes nothing.
    line = [30, 20, 30, 20, 30, 20, 80, 64, 80, 64, 80, 64, 135, 110, 135, 110, 135, 110]
    for what, stroke in (("a stroke along a line across the disc", line),
                         ("a selection of one-pixel specks over the disc", None)):
        image, layer = disc_image(160, 128, Disc(80, 64, 34))
        path = None
        if stroke is None:
            for y in range(0, 128, 7):
                for x in range(0, 160, 7):
                    image.select_rectangle(Gimp.ChannelOps.ADD, x, y, 1, 1)
        else:
            path = add_path(image, "user path", [stroke], False)
        mask = selection_mask(image)
        names = path_names(image)
        status = call(BASIC, image, [layer], export_path=1)
        message = PDB.get_last_error()
        print("%s: %s, \"%s\"" % (what, status, message))
        check(status == Gimp.PDBStatusType.EXECUTION_ERROR and "encloses no pixel" in message,
              "%s: an execution error that says why (%s: %s)" % (what, status, message))
        check(selection_mask(image) == mask, "%s: the selection is as it was" % what)
        check(path_names(image) == names, "%s: no path is kept: %r" % (what, path_names(image)))
        if path is not None:
            strokes = path.get_strokes()
            check(len(strokes) == 1 and stroke_points(path, strokes[0]) == (stroke, False),
                  "%s: the user's stroke is as it was, still open" % what)


def scenario_gvf_iterations_above_the_limit_are_a_calling_error():
    image, layer = disc_image()
    for iterations in (100001, 2147483617, 2147483647):
        status = call(BASIC, image, [layer], gvf_iterations=iterations)
        check(status == Gimp.PDBStatusType.CALLING_ERROR,
              "%d GVF iterations report a calling error" % iterations)
        message = PDB.get_last_error()
        check("100000" in message, "the message names the limit: " + message)
    check(Gimp.Selection.is_empty(image) and path_names(image) == [], "the image is untouched")
    status = call(BASIC, image, [layer], gvf_iterations=100000, iterations=5)
    check(status == Gimp.PDBStatusType.SUCCESS, "100000 GVF iterations are accepted")


def write_last_values(name, **settings):
    """Stores last values for a procedure as GIMP keeps them: one line per
    argument, the defaults where `settings` ('_' for '-') names none."""
    import os
    values = dict(zip(SETTING_NAMES, SETTING_DEFAULTS))
    values.update({key.replace("_", "-"): value for key, value in settings.items()})
    path = last_values_file(name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write("# settings\n\n")
        for key in SETTING_NAMES:
            f.write("(%s %s)\n" % (key, values[key]))
        f.write("\n# end of settings\n")


def scenario_gvf_iterations_above_the_limit_are_refused_in_every_run_mode():
    # GIMP 3 runs an interactive call with the arguments passed when nothing
    # is stored, and keeps them as last values: a field that would take hours
    # is refused there as in non-interactive calls, and never stored.
    import os
    image, layer = disc_image(20, 20, Disc(10, 10, 5))
    status = call(BASIC, image, [layer], Gimp.RunMode.INTERACTIVE, gvf_iterations=150000,
                  iterations=3)
    check(status == Gimp.PDBStatusType.EXECUTION_ERROR,
          "an interactive call asking for 150000 GVF iterations fails (%s)" % status)
    check("100000" in PDB.get_last_error(), "the message names the limit: "
          + PDB.get_last_error())
    check(not os.path.exists(last_values_file(BASIC)), "nothing is kept as last values")
    check(Gimp.Selection.is_empty(image) and path_names(image) == [], "the image is untouched")
    # Last values written by hand, or kept by an earlier version.
    for name in (BASIC, ADVANCED):
        write_last_values(name, gvf_iterations=150000, iterations=3)
    for name, mode in ((BASIC, Gimp.RunMode.WITH_LAST_VALS), (BASIC, Gimp.RunMode.INTERACTIVE),
                       (ADVANCED, Gimp.RunMode.WITH_LAST_VALS)):
        image, layer = disc_image(20, 20, Disc(10, 10, 5))
        status = call(name, image, [layer], mode)
        check(status == Gimp.PDBStatusType.EXECUTION_ERROR and "100000" in PDB.get_last_error(),
              "%s, %s, with 150000 stored: an execution error naming the limit (%s: %s)"
              % (name, mode, status, PDB.get_last_error()))
        check(Gimp.Selection.is_empty(image) and path_names(image) == [],
              "%s, %s: the image is untouched" % (name, mode))


def scenario_failed_runs_leave_no_undo_step():
    # A run refused before it changed anything leaves nothing to undo, not
    # even an empty step: the image stays clean (GIMP marks an image dirty
    # for every undo group, empty or not). A run that succeeds is undoable.
    for export_path in (0, 1):
        image, layer = disc_image(inside=255, outside=255)
        # GIMP traces no outline around a selection this small.
        image.select_rectangle(Gimp.ChannelOps.REPLACE, 50, 50, 2, 2)
        image.clean_all()
        status = call(BASIC, image, [layer], export_path=export_path)
        check(status == Gimp.PDBStatusType.EXECUTION_ERROR,
              "export-path %d: nothing traced is an execution error (%s)" % (export_path, status))
        check(not image.is_dirty(), "export-path %d: no undo step is left" % export_path)
    for export_path in (0, 1):
        image, layer = disc_image()
        image.select_ellipse(Gimp.ChannelOps.REPLACE, 24, 16, 84, 74)
        image.clean_all()
        status = call(BASIC, image, [layer], export_path=export_path)
        check(status == Gimp.PDBStatusType.SUCCESS and image.is_dirty(),
              "export-path %d: a run that succeeds leaves its undo step (%s)"
              % (export_path, status))


def scenario_failed_runs_that_tried_an_outline_leave_the_image_clean():
    # These runs fail after GIMP traced the selection into a path, or after
    # the result was tried as a selection, both with the undo stack frozen
    # and taken back: GIMP still counts them as changes. A clean image must
    # stay clean (nothing to undo, nothing to save), a dirty one dirty.
    def rough_disc(image):
        image.select_ellipse(Gimp.ChannelOps.REPLACE, 24, 16, 84, 74)

    def specks(image):
        image.select_rectangle(Gimp.ChannelOps.REPLACE, 50, 50, 4, 4)

    def two_anchors(image):
        add_path(image, "user path", [[20, 20, 20, 20, 20, 20, 90, 70, 90, 70, 90, 70]], False)

    #        what                                    start        settings            flat
    cases = (("a traced selection whose fit overflows", rough_disc, {"tension": 1e308}, False),
             ("a traced selection that encloses nothing", specks, {}, True),
             ("a stroke of two anchors", two_anchors, {}, True))
    for what, start, settings, flat in cases:
        for dirty_before in (False, True):
            image, layer = disc_image(inside=255, outside=255) if flat else disc_image()
            start(image)
            mask, names = selection_mask(image), path_names(image)
            image.clean_all()
            if dirty_before:
                layer.set_name("renamed")  # a change of the user's, still to save
            status = call(BASIC, image, [layer], export_path=1, **settings)
            check(status == Gimp.PDBStatusType.EXECUTION_ERROR,
                  "%s: an execution error (%s: %s)" % (what, status, PDB.get_last_error()))
            check(selection_mask(image) == mask and path_names(image) == names,
                  "%s: the selection and the paths are as they were" % what)
            check(image.is_dirty() == dirty_before,
                  "%s: the image is %s, as before" % (what, "dirty" if dirty_before else "clean"))


def scenario_progress_ends_before_the_image_changes():
    # While the progress bar runs, its cancel button ends the plug-in at once,
    # between any two of its calls. A run must end it before its first change
    # to the image: cancelled later, a selection would be left half made, a
    # path behind, and an undo stack frozen for good (GIMP never thaws one a
    # plug-in left frozen). The plug-in runs with progress_watch.c preloaded,
    # which notes every change made while the progress bar runs.
    import os
    log = os.environ["VILO_PROGRESS_LOG"]

    def selection(image):
        image.select_ellipse(Gimp.ChannelOps.REPLACE, 24, 16, 84, 74)

    def user_path(image):
        add_path(image, "user path", [square_stroke(20, 12, 100, 88)], False)

    #        procedure  start      settings
    cases = ((BASIC, selection, {"export_path": 1}),
             (BASIC, None, {"export_path": 0}),
             (BASIC, user_path, {"export_path": 1}),
             (OBJECT, selection, {"keep_path": True}),
             (OBJECT, None, {"keep_path": False}))
    for name, start, settings in cases:
        what = "%s from %s" % (name, start.__name__ if start else "the frame")
        image, layer = disc_image()
        if start:
            start(image)
        open(log, "w").close()
        status = call(name, image, [layer], **settings)
        with open(log) as notes:
            lines = notes.read().splitlines()
        check(status == Gimp.PDBStatusType.SUCCESS and "progress start" in lines,
              "%s: the run succeeds with a progress bar (%s)" % (what, status))
        early = [line for line in lines if line.endswith("while the progress runs")]
        check(early == [], "%s: no change while it can be cancelled: %r" % (what, early))


def scenario_progress_cancelled_tracing_cancels_the_run():
    # The snake traces the selection with GIMP's plug-in-sel2path, whose own
    # progress bar the user may cancel: the run is cancelled then too, with
    # the image as it was, not failed with a reason that is not the user's.
    import os
    log = os.environ["VILO_PROGRESS_LOG"]
    with open(log + ".cancel", "w") as control:
        control.write("plug-in-sel2path")
    for export_path in (0, 1):
        image, layer = disc_image()
        image.select_ellipse(Gimp.ChannelOps.REPLACE, 24, 16, 84, 74)
        mask = selection_mask(image)
        image.clean_all()
        open(log, "w").close()
        status = call(BASIC, image, [layer], export_path=export_path)
        with open(log) as notes:
            traced = "cancelled plug-in-sel2path" in notes.read().splitlines()
        check(traced and status == Gimp.PDBStatusType.CANCEL,
              "export-path %d: cancelled (%s: %s)" % (export_path, status, PDB.get_last_error()))
        check(selection_mask(image) == mask and path_names(image) == [] and not image.is_dirty(),
              "export-path %d: the image is as it was" % export_path)
    os.remove(log + ".cancel")


def scenario_progress_is_the_runs_own_once_the_tracing_returns():
    # GIMP leaves the tracing's progress bar on screen after plug-in-sel2path
    # has returned, until the run starts a bar of its own: a Cancel pressed
    # on it meanwhile ends nothing, and the run goes on to change the image.
    # Reading the layer takes seconds on a large image, so the run's own bar
    # (whose Cancel ends the run) must be up before it.
    import os
    log = os.environ["VILO_PROGRESS_LOG"]

    def ring(image):
        image.select_ellipse(Gimp.ChannelOps.REPLACE, 24, 16, 84, 74)
        image.select_ellipse(Gimp.ChannelOps.SUBTRACT, 56, 46, 8, 8)

    #        selection traced                                   export-path
    cases = (("an ellipse", lambda image: image.select_ellipse(
                 Gimp.ChannelOps.REPLACE, 24, 16, 84, 74), 0),
             ("an ellipse, the path kept", lambda image: image.select_ellipse(
                 Gimp.ChannelOps.REPLACE, 24, 16, 84, 74), 1),
             ("a ring", ring, 0))
    for what, select, export_path in cases:
        image, layer = disc_image()
        select(image)
        open(log, "w").close()
        status = call(BASIC, image, [layer], export_path=export_path)
        with open(log) as notes:
            lines = notes.read().splitlines()
        traced = "returned plug-in-sel2path" in lines
        after = lines[lines.index("returned plug-in-sel2path") + 1:] if traced else []
        reads = [line for line in after if line.startswith("layer read")]
        check(status == Gimp.PDBStatusType.SUCCESS and traced and reads != [],
              "%s: traced, the layer read and the run done (%s)" % (what, status))
        check(all(line.endswith("under the run's progress") for line in reads),
              "%s: the layer is read under the run's own progress: %r" % (what, after))


def scenario_drawable_of_another_image_is_a_calling_error():
    image, _ = disc_image()
    other, other_layer = disc_image()
    image.select_ellipse(Gimp.ChannelOps.REPLACE, 24, 16, 84, 74)
    mask = selection_mask(image)
    for name in (BASIC, ADVANCED):
        status = call(name, image, [other_layer])
        check(status == Gimp.PDBStatusType.CALLING_ERROR,
              "%s: a drawable of another image is refused" % name)
        # As the object procedure says it, and 2.10 did: a script is told why.
        check("does not belong" in PDB.get_last_error(),
              "%s: the message says why: %s" % (name, PDB.get_last_error()))
    check(selection_mask(image) == mask and path_names(image) == [], "the image is untouched")
    check(Gimp.Selection.is_empty(other), "the other image is untouched")


def scenario_last_values_are_what_an_interactive_run_used():
    # GIMP 3 keeps last values per argument; as on 2.10, interactive runs
    # store them, non-interactive ones do not, last-values runs use them.
    image, layer = disc_image()
    call(BASIC, image, [layer], Gimp.RunMode.INTERACTIVE, export_path=1, iterations=77)
    check(path_names(image) == ["Vilo path"], "the interactive run kept its path")
    image, layer = disc_image()
    call(BASIC, image, [layer], Gimp.RunMode.NONINTERACTIVE, export_path=0)
    check(path_names(image) == [], "the non-interactive run kept none")
    image, layer = disc_image()
    call(BASIC, image, [layer], Gimp.RunMode.WITH_LAST_VALS, export_path=0)
    check(path_names(image) == ["Vilo path"],
          "a last-values run uses the interactive run's export-path, not its argument")


def scenario_argument_ranges_of_2_10_scripts_are_accepted():
    image, layer = disc_image()
    for settings in ({"iterations": 0}, {"iterations": -5}, {"iterations": 100000,
                                                              "auto_iterations": 1},
                     {"gvf_noise": -3.0, "image_force": 7}, {"stopping": 2, "tension": 50.0}):
        Gimp.Selection.none(image)
        status = call(BASIC, image, [layer], **settings)
        check(status == Gimp.PDBStatusType.SUCCESS, "%r runs (%s)" % (settings, status))


def scenario_crossed_tension_and_flexure_arguments():
    # The argument named tension carries the flexure weight and the other way
    # round, as on 2.10: swapping the two swaps nothing in the result.
    results = []
    for tension, flexure in ((0.7, 1.0), (1.0, 0.7)):
        image, layer = disc_image()
        call(BASIC, image, [layer], tension=tension, flexure=flexure, export_path=1)
        path = image.get_paths()[0]
        results.append(stroke_points(path, path.get_strokes()[0])[0])
    defaults_image, layer = disc_image()
    call(BASIC, defaults_image, [layer], export_path=1)
    path = defaults_image.get_paths()[0]
    default_points = stroke_points(path, path.get_strokes()[0])[0]
    check(results[0] == default_points, "tension 0.7, flexure 1.0 is the default run")
    check(results[1] != default_points, "the other way round is a different run")


# -- the object procedure -------------------------------------------------------
# The scenes of the 2.10 object scenarios (tests/e2e/scenarios/object.cpp),
# built to the same pixels and started from the same selections.

OBJECT = "vilo-plug-in-object"
OBJECT_SETTINGS = [("smoothness", 0.0, 1.0, 0.5), ("reach", 0.0, 256.0, 3.0),
                   ("effort", 0.0, 1.0, 0.5), ("edge-pull", 0.0, 1.0, 0.5)]
OBJECT_DISC = Disc(80, 64, 34)


def fill_grey(layer, w, h, value):
    """Sets pixel (x, y) of an RGB layer to the grey value(x, y)."""
    data = bytearray()
    for y in range(h):
        for x in range(w):
            data += bytes([value(x, y)] * 3)
    layer.get_buffer().set(rectangle(w, h), "R'G'B' u8", bytes(data))


def shape_image(w, h, value, kind=Gimp.ImageType.RGB_IMAGE):
    """An RGB image whose pixel (x, y) is the grey value(x, y)."""
    image = Gimp.Image.new(w, h, Gimp.ImageBaseType.RGB)
    layer = Gimp.Layer.new(image, "scene", w, h, kind, 100, Gimp.LayerMode.NORMAL)
    image.insert_layer(layer, None, 0)
    fill_grey(layer, w, h, value)
    return image, layer


def object_disc_image(inside=40, outside=220, disc=OBJECT_DISC, w=160, h=128):
    return shape_image(w, h, lambda x, y: inside if disc.contains(x + 0.5, y + 0.5) else outside)


def select_rough_ellipse(image, disc):
    # Larger than the disc and off its centre, as a quick hand would draw it.
    image.select_ellipse(Gimp.ChannelOps.REPLACE, disc.cx - disc.r - 14, disc.cy - disc.r - 9,
                         2 * disc.r + 24, 2 * disc.r + 26)


def expect_object(image, layer, what, shape, least, **settings):
    status = call(OBJECT, image, [layer], **settings)
    check(status == Gimp.PDBStatusType.SUCCESS,
          "%s: the run succeeds (%s %s)" % (what, status, PDB.get_last_error()))
    score = overlap(image, shape)
    print("%s: IoU %.3f" % (what, score))
    check(score >= least, "%s: IoU %.3f, at least %.2f" % (what, score, least))


def scenario_object_registration():
    procedure = PDB.lookup_procedure(OBJECT)
    if not check(procedure is not None, OBJECT + " is registered"):
        return
    specs = procedure.get_arguments()
    names = [spec.name for spec in specs]
    check(names == ["run-mode", "image", "drawables"] + [s[0] for s in OBJECT_SETTINGS]
          + ["hints", "keep-path"], "arguments in the 2.10 order: " + " ".join(names))
    for spec, (name, low, high, default) in zip(specs[3:7], OBJECT_SETTINGS):
        check((spec.minimum, spec.maximum, spec.get_default_value()) == (low, high, default),
              "%s runs from %g to %g, default %g" % (name, low, high, default))
    hints = specs[7]
    check(hints.value_type == Gimp.Channel.__gtype__ and hints.get_default_value() is None,
          "hints is a channel, none by default")
    keep = specs[8]
    check(keep.value_type.name == "gboolean" and keep.get_default_value() is False,
          "keep-path is a boolean, off by default")
    # Described in GIMP 3's terms, not with 2.10's -1 and 0 or 1.
    check("or none" in hints.get_blurb() and "-1" not in hints.get_blurb(),
          "hints: " + hints.get_blurb())
    check(not keep.get_blurb().startswith("1:"), "keep-path: " + keep.get_blurb())
    check(procedure.get_menu_paths() == ["<Image>/Select"], "it sits in <Image>/Select")
    check(procedure.get_menu_label() == "_Vilo Object Select...",
          "its label: " + procedure.get_menu_label())
    check(procedure.get_image_types() == "RGB*, GRAY*, INDEXED*", "image types")
    check(procedure.get_help_id() == "https://vilo.example.org/help?" + OBJECT,
          "help id: " + procedure.get_help_id())
    # Icon and sensitivity reach pluginrc only (check_registration.sh).


def scenario_object_discs_from_a_rough_ellipse_and_from_the_frame():
    for inside, outside, what in ((40, 220, "dark disc"), (220, 40, "light disc")):
        image, layer = object_disc_image(inside, outside)
        pixels_before = pixels(layer, "R'G'B' u8")
        select_rough_ellipse(image, OBJECT_DISC)
        expect_object(image, layer, what + " from a rough ellipse", OBJECT_DISC.contains, 0.97)
        check(pixels(layer, "R'G'B' u8") == pixels_before, what + ": the pixels are unchanged")
        image, layer = object_disc_image(inside, outside)
        layers = layer_ids(image)
        expect_object(image, layer, what + " from the frame", OBJECT_DISC.contains, 0.97)
        check(path_names(image) == [] and layer_ids(image) == layers,
              what + ": no path and no layer is added")


def scenario_object_u_shape_enters_the_notch():
    def in_u(x, y):
        block = 40 <= x < 120 and 24 <= y < 104
        notch = 64 <= x < 96 and 24 <= y < 80
        return block and not notch
    image, layer = shape_image(160, 128, lambda x, y: 50 if in_u(x + 0.5, y + 0.5) else 210)
    image.select_ellipse(Gimp.ChannelOps.REPLACE, 14, 2, 132, 124)
    expect_object(image, layer, "U shape", in_u, 0.97)
    mask = selection_mask(image)
    notch = sum(mask[y * 160 + x] >= 128 for y in range(30, 74) for x in range(70, 90))
    check(notch == 0, "%d pixels of the notch are selected" % notch)


def scenario_object_two_separate_objects_both_come_back():
    left, right = Disc(45, 64, 24), Disc(120, 64, 22)
    def shape(x, y):
        return left.contains(x, y) or right.contains(x, y)
    image, layer = shape_image(170, 128, lambda x, y: 40 if shape(x + 0.5, y + 0.5) else 215)
    image.select_ellipse(Gimp.ChannelOps.REPLACE, 12, 30, 68, 70)
    image.select_ellipse(Gimp.ChannelOps.ADD, 90, 32, 62, 64)
    expect_object(image, layer, "two discs", shape, 0.95)
    mask = selection_mask(image)
    check(mask[64 * 170 + 45] == 255 and mask[64 * 170 + 120] == 255, "both centres are selected")
    check(mask[64 * 170 + 83] == 0, "the gap between them is not")


def scenario_object_hole_stays_a_hole():
    outer, inner = Disc(80, 64, 44), Disc(80, 64, 18)
    def ring(x, y):
        return outer.contains(x, y) and not inner.contains(x, y)
    image, layer = shape_image(160, 128, lambda x, y: 45 if ring(x + 0.5, y + 0.5) else 205)
    image.select_ellipse(Gimp.ChannelOps.REPLACE, 26, 10, 108, 108)
    image.select_ellipse(Gimp.ChannelOps.SUBTRACT, 68, 52, 24, 24)
    expect_object(image, layer, "ring", ring, 0.95)
    check(selection_mask(image)[64 * 160 + 80] == 0, "the hole's centre is not selected")


def scenario_object_every_layer_type_is_read():
    inside = OBJECT_DISC.contains
    image, layer = disc_image(160, 128, OBJECT_DISC, 60, 200, gray=True)
    select_rough_ellipse(image, OBJECT_DISC)
    expect_object(image, layer, "grey layer", inside, 0.97)
    # Alpha alone tells the disc apart.
    image = Gimp.Image.new(160, 128, Gimp.ImageBaseType.RGB)
    layer = Gimp.Layer.new(image, "alpha", 160, 128, Gimp.ImageType.RGBA_IMAGE, 100,
                           Gimp.LayerMode.NORMAL)
    image.insert_layer(layer, None, 0)
    data = bytearray()
    for y in range(128):
        for x in range(160):
            data += bytes([128, 128, 128, 255 if inside(x + 0.5, y + 0.5) else 0])
    layer.get_buffer().set(rectangle(160, 128), "R'G'B'A u8", bytes(data))
    select_rough_ellipse(image, OBJECT_DISC)
    expect_object(image, layer, "RGBA layer, alpha only", inside, 0.97)
    image, layer = object_disc_image(200, 40)
    image.convert_indexed(Gimp.ConvertDitherType.NONE, Gimp.ConvertPaletteType.GENERATE, 4,
                          False, False, "")
    layer = image.get_layers()[0]
    select_rough_ellipse(image, OBJECT_DISC)
    check(layer.is_indexed(), "the layer is indexed")
    expect_object(image, layer, "indexed layer", inside, 0.97)
    image, layer = object_disc_image()
    image.convert_precision(Gimp.Precision.FLOAT_NON_LINEAR)
    select_rough_ellipse(image, OBJECT_DISC)
    expect_object(image, layer, "floating-point image", inside, 0.97)
    # A float layer may hold NaN, infinities and values past 0 and 1, in its
    # colour and in its alpha; a scattering of them spoils nothing else.
    layer.add_alpha()
    odd = [float("nan"), float("inf"), float("-inf"), -3.0, 7.0]
    data = bytearray()
    for y in range(128):
        for x in range(160):
            value = [0.25 if inside(x + 0.5, y + 0.5) else 0.75, 1.0]
            k = (x * 7 + y * 13) % 50
            if k < 5:
                value[k % 2] = odd[k]
            data += struct.pack("<2f", *value)
    buffer = layer.get_buffer()
    buffer.set(rectangle(160, 128), "Y'A float", bytes(data))
    buffer.flush()
    select_rough_ellipse(image, OBJECT_DISC)
    expect_object(image, layer, "float layer with NaN and infinities", inside, 0.97)
    # A layer group counts as what it shows: the disc is on a layer inside
    # it, over an opaque ground of another look below the group.
    image, _ = object_disc_image(120, 120)
    group = Gimp.GroupLayer.new(image, "group")
    image.insert_layer(group, None, 0)
    layer = Gimp.Layer.new(image, "disc", 160, 128, Gimp.ImageType.RGB_IMAGE, 100,
                           Gimp.LayerMode.NORMAL)
    image.insert_layer(layer, group, 0)
    fill_grey(layer, 160, 128, lambda x, y: 60 if inside(x + 0.5, y + 0.5) else 200)
    select_rough_ellipse(image, OBJECT_DISC)
    expect_object(image, group, "layer group", inside, 0.97)


def scenario_object_offset_layer_selects_in_image_coordinates():
    image = Gimp.Image.new(200, 170, Gimp.ImageBaseType.RGB)
    _, source = shape_image(150, 120, lambda x, y: 40 if Disc(75, 60, 30).contains(
        x + 0.5, y + 0.5) else 215)
    layer = Gimp.Layer.new_from_drawable(source, image)
    image.insert_layer(layer, None, 0)
    layer.set_offsets(30, 25)
    in_image = Disc(105, 85, 30)
    select_rough_ellipse(image, in_image)
    expect_object(image, layer, "offset layer", in_image.contains, 0.97)


def scenario_object_starts_from_the_first_path_and_leaves_it():
    image, layer = object_disc_image()
    # Drawn clockwise: either direction encloses the same area.
    square = [30, 20, 30, 20, 30, 20, 135, 20, 135, 20, 135, 20,
              135, 110, 135, 110, 135, 110, 30, 110, 30, 110, 30, 110]
    path = add_path(image, "User path", [square], False)
    expect_object(image, layer, "from the first path", OBJECT_DISC.contains, 0.97)
    strokes = path.get_strokes()
    points, closed = stroke_points(path, strokes[0])
    check(len(strokes) == 1 and points == square and not closed,
          "the path is as the user left it, still open")


def scenario_object_keep_path_adds_one_path_and_leaves_the_rest():
    image, layer = object_disc_image()
    user = [2, 2, 2, 2, 2, 2, 20, 2, 20, 2, 20, 2, 20, 20, 20, 20, 20, 20]
    add_path(image, "User path", [user], True)
    select_rough_ellipse(image, OBJECT_DISC)
    layers = layer_ids(image)
    status = call(OBJECT, image, [layer], keep_path=True)
    check(status == Gimp.PDBStatusType.SUCCESS, "the run succeeds")
    check(layer_ids(image) == layers, "the layer stack is as before")
    check(sorted(path_names(image)) == ["User path", "Vilo object"],
          "one path \"Vilo object\" beside the user's: %r" % path_names(image))
    for path in image.get_paths():
        strokes = path.get_strokes()
        if path.get_name() == "Vilo object":
            points, closed = stroke_points(path, strokes[0])
            check(len(strokes) == 1 and closed and len(points) % 6 == 0,
                  "the disc's path is one closed stroke of polygon corners")
        else:
            check(stroke_points(path, strokes[0])[0] == user, "the user's path is untouched")


def expect_left_disc_alone(shift, in_mask):
    """Two discs inside the start; the hints mark the right one as background.
    `shift` moves the layer that far right on a canvas that much wider, and
    `in_mask` keeps the hints in the layer's own mask, whose pixel (x, y) is
    then the image's (x + shift, y)."""
    left, right = Disc(45, 64, 24), Disc(120, 64, 22)
    image, layer = shape_image(170, 128, lambda x, y: 40 if left.contains(x + 0.5, y + 0.5)
                               or right.contains(x + 0.5, y + 0.5) else 215)
    if shift:
        image.resize(170 + shift, 128, 0, 0)
        layer.set_offsets(shift, 0)
    if in_mask:
        hints = layer.create_mask(Gimp.AddMaskType.BLACK)
        layer.add_mask(hints)
    else:
        hints = Gimp.Channel.new(image, "hints", 170 + shift, 128, 100.0, Gegl.Color.new("black"))
        image.insert_channel(hints, None, 0)
    w = hints.get_width()
    data = bytes(128 if right.contains(x - (0 if in_mask else shift) + 0.5, y + 0.5) else 0
                 for y in range(128) for x in range(w))
    # Mid grey as painted: the channel's own 8-bit levels.
    hints.get_buffer().set(rectangle(w, 128), "Y' u8", data)
    image.select_rectangle(Gimp.ChannelOps.REPLACE, 8 + shift, 20, 154, 88)
    status = call(OBJECT, image, [layer], hints=hints)
    check(status == Gimp.PDBStatusType.SUCCESS, "the run with hints succeeds")
    mask = selection_mask(image)
    width = 170 + shift
    check(mask[64 * width + 45 + shift] >= 128, "the left disc is selected")
    check(mask[64 * width + 120 + shift] < 128, "the right disc, marked background, is not")


def scenario_object_hints_channel_marks_background():
    expect_left_disc_alone(0, False)


def scenario_object_hints_in_a_layer_mask_lie_where_its_layer_does():
    expect_left_disc_alone(100, True)


def scenario_object_bad_calls_are_refused_and_change_nothing():
    image, layer = object_disc_image()
    other, other_layer = object_disc_image()
    second = Gimp.Layer.new(image, "second", 160, 128, Gimp.ImageType.RGB_IMAGE, 100,
                            Gimp.LayerMode.NORMAL)
    image.insert_layer(second, None, 0)
    foreign = Gimp.Channel.new(other, "hints", 160, 128, 100.0, Gegl.Color.new("black"))
    other.insert_channel(foreign, None, 0)
    select_rough_ellipse(image, OBJECT_DISC)
    mask = selection_mask(image)
    for what, drawables, settings in (("no drawable", [], {}),
                                      ("two drawables", [layer, second], {}),
                                      ("a drawable of another image", [other_layer], {}),
                                      ("hints of another image", [layer], {"hints": foreign})):
        status = call(OBJECT, image, drawables, **settings)
        check(status == Gimp.PDBStatusType.CALLING_ERROR,
              "%s is a calling error (%s: %s)" % (what, status, PDB.get_last_error()))
        if "hints" in settings:
            check("-1" not in PDB.get_last_error(), "the message speaks of GIMP 3's none, not -1")
    check(selection_mask(image) == mask, "the selection is as before")
    check(path_names(image) == [] and Gimp.Selection.is_empty(other), "no path, no other change")


def scenario_object_found_only_off_the_canvas_is_refused():
    # A layer twice the canvas's width, moved left: the disc lies on its
    # half off the canvas, where nothing can be selected.
    image = Gimp.Image.new(100, 80, Gimp.ImageBaseType.RGB)
    disc = Disc(50, 40, 20)
    wide = Gimp.Layer.new(image, "Wide", 200, 80, Gimp.ImageType.RGB_IMAGE, 100,
                          Gimp.LayerMode.NORMAL)
    image.insert_layer(wide, None, 0)
    fill_grey(wide, 200, 80, lambda x, y: 40 if disc.contains(x + 0.5, y + 0.5) else 220)
    wide.set_offsets(-100, 0)
    status = call(OBJECT, image, [wide], keep_path=True)
    check(status == Gimp.PDBStatusType.EXECUTION_ERROR,
          "nothing on the canvas is an execution error (%s: %s)" % (status, PDB.get_last_error()))
    check(PDB.get_last_error() != "", "with a message")
    check(Gimp.Selection.is_empty(image) and path_names(image) == [], "no selection, no path")


def scenario_object_failed_run_leaves_the_image():
    # A selection that lies off the layer: nothing to start from.
    image = Gimp.Image.new(100, 80, Gimp.ImageBaseType.RGB)
    small = Gimp.Layer.new(image, "Small", 30, 30, Gimp.ImageType.RGB_IMAGE, 100,
                           Gimp.LayerMode.NORMAL)
    image.insert_layer(small, None, 0)
    small.fill(Gimp.FillType.WHITE)
    image.select_rectangle(Gimp.ChannelOps.REPLACE, 60, 50, 30, 20)
    mask = selection_mask(image)
    status = call(OBJECT, image, [small], keep_path=True)
    check(status == Gimp.PDBStatusType.EXECUTION_ERROR,
          "a start off the layer is an execution error (%s: %s)" % (status, PDB.get_last_error()))
    check(PDB.get_last_error() != "", "with a message")
    check(selection_mask(image) == mask and path_names(image) == [], "the image is as before")


def object_last_values_file():
    return last_values_file(OBJECT)


def scenario_dialog_ok_object_applies_the_preview_outline():
    import os
    image, layer = object_disc_image()
    select_rough_ellipse(image, OBJECT_DISC)
    status = call(OBJECT, image, [layer], Gimp.RunMode.INTERACTIVE)
    check(status == Gimp.PDBStatusType.SUCCESS, "OK applies (%s %s)" % (status,
                                                                       PDB.get_last_error()))
    shown = selection_mask(image)
    same, same_layer = object_disc_image()
    select_rough_ellipse(same, OBJECT_DISC)
    call(OBJECT, same, [same_layer])
    check(shown == selection_mask(same),
          "the selection is the one a non-interactive run with the same settings makes")
    check(os.path.exists(object_last_values_file()), "the settings are kept as last values")
    again, again_layer = object_disc_image()
    select_rough_ellipse(again, OBJECT_DISC)
    status = call(OBJECT, again, [again_layer], Gimp.RunMode.WITH_LAST_VALS)
    check(status == Gimp.PDBStatusType.SUCCESS and selection_mask(again) == shown,
          "a last-values run makes the same selection")


def scenario_dialog_ok_object_on_a_photograph():
    # The pebble photograph, a loose ellipse around the pebble: the picture
    # of the dialog in the documentation is taken here.
    import os
    from gi.repository import Gio
    photo = os.environ["VILO_SAMPLES"] + "/pebble.jpg"
    image = Gimp.file_load(Gimp.RunMode.NONINTERACTIVE, Gio.File.new_for_path(photo))
    layer = image.get_layers()[0]
    image.select_ellipse(Gimp.ChannelOps.REPLACE, 90, 50, 230, 200)
    start = selection_mask(image)
    status = call(OBJECT, image, [layer], Gimp.RunMode.INTERACTIVE)
    check(status == Gimp.PDBStatusType.SUCCESS, "OK applies (%s %s)" % (status,
                                                                       PDB.get_last_error()))
    shown = selection_mask(image)
    check(shown != start and not Gimp.Selection.is_empty(image), "the pebble's outline is selected")
    same = Gimp.file_load(Gimp.RunMode.NONINTERACTIVE, Gio.File.new_for_path(photo))
    same.select_ellipse(Gimp.ChannelOps.REPLACE, 90, 50, 230, 200)
    call(OBJECT, same, [same.get_layers()[0]])
    check(shown == selection_mask(same), "the same selection as a non-interactive run")


def scenario_dialog_escape_object_changes_nothing():
    import os
    image, layer = object_disc_image()
    select_rough_ellipse(image, OBJECT_DISC)
    mask = selection_mask(image)
    status = call(OBJECT, image, [layer], Gimp.RunMode.INTERACTIVE)
    check(status == Gimp.PDBStatusType.CANCEL, "Escape cancels (%s)" % status)
    check(selection_mask(image) == mask and path_names(image) == [], "the image is as before")
    check(not os.path.exists(object_last_values_file()), "no last values were kept")


# -- translations (run in a German locale with the catalogues installed) -------

def scenario_german_texts_come_from_the_catalogue():
    procedure = PDB.lookup_procedure(BASIC)
    check(procedure.get_menu_label() == "Vilo-Plugin",
          "the menu label is German: %s" % procedure.get_menu_label())
    check(procedure.get_blurb() == "Vilo-Auswahlwerkzeug",
          "the description is German: %s" % procedure.get_blurb())
    # The procedure browser shows each setting by its nick and blurb.
    for name, arguments in ((BASIC, {"tension": "Gewicht der Spannung",
                                     "blur-radius": "Radius des Gaußschen Weichzeichners"}),
                            (OBJECT, {"reach": "0..256 Pixel: wie weit",
                                      "keep-path": "Das Ergebnis auch als Pfad"})):
        specs = {spec.get_name(): spec
                 for spec in PDB.lookup_procedure(name).get_arguments()}
        for argument, german in arguments.items():
            spec = specs[argument]
            check(spec.get_nick().startswith(german) and spec.get_blurb().startswith(german),
                  "%s's %s is German: %s / %s" % (name, argument, spec.get_nick(),
                                                  spec.get_blurb()))
    image, layer = disc_image()
    call(BASIC, image, [layer], export_path=1)
    check(path_names(image) == ["Vilo-Pfad"], "the kept path has its German name: %r"
          % path_names(image))
    # The object engine's own reasons reach the user translated as well.
    image, layer = disc_image()
    image.select_rectangle(Gimp.ChannelOps.REPLACE, 50, 50, 2, 2)
    status = call(OBJECT, image, [layer])
    check(status == Gimp.PDBStatusType.EXECUTION_ERROR
          and PDB.get_last_error() == "Der Start ist zu klein, um ein Objekt zu enthalten",
          "a start too small is refused in German (%s): %s" % (status, PDB.get_last_error()))


# -- the options dialog (answered by answer_dialog.sh) ---------------------------

def last_values_file(name):
    return Gimp.directory() + "/plug-in-settings/GimpProcedureConfigRun-%s.last" % name


def scenario_dialog_ok_runs_with_the_shown_values_and_stores_them():
    import os
    image, layer = disc_image()
    status = call(ADVANCED, image, [layer], Gimp.RunMode.INTERACTIVE)
    check(status == Gimp.PDBStatusType.SUCCESS, "OK runs the advanced procedure (%s)" % status)
    score = overlap(image, DISC.contains)
    check(score >= 0.95, "the defaults shown find the disc (%.3f)" % score)
    check(os.path.exists(last_values_file(ADVANCED)), "the values are kept as last values")


def scenario_dialog_escape_cancels_and_changes_nothing():
    import os
    image, layer = disc_image()
    status = call(ADVANCED, image, [layer], Gimp.RunMode.INTERACTIVE)
    check(status == Gimp.PDBStatusType.CANCEL, "Escape cancels (%s)" % status)
    check(Gimp.Selection.is_empty(image), "no selection was made")
    check(not os.path.exists(last_values_file(ADVANCED)), "no last values were kept")


# -- faults while a dialog is made (dialog_alloc_fault.cpp preloaded) ----------

def expect_dialog_calls_to_fail_cleanly(reason):
    """Interactive calls of both procedures with a dialog end as an execution
    error whose message holds `reason`, the image as it was (selection,
    paths, clean) and no last values kept."""
    import os
    for name in (ADVANCED, OBJECT):
        image, layer = disc_image()
        image.select_rectangle(Gimp.ChannelOps.REPLACE, 20, 15, 80, 70)
        mask = selection_mask(image)
        image.clean_all()
        status = call(name, image, [layer], Gimp.RunMode.INTERACTIVE)
        check(status == Gimp.PDBStatusType.EXECUTION_ERROR and reason in PDB.get_last_error(),
              "%s: an execution error saying why (%s: %s)" % (name, status, PDB.get_last_error()))
        check(selection_mask(image) == mask and path_names(image) == [] and not image.is_dirty(),
              "%s: the image is as it was" % name)
        check(not os.path.exists(last_values_file(name)), "%s: no last values were kept" % name)


def scenario_fault_in_a_dialog_fails_the_call_and_leaves_the_image():
    # The first allocation after the dialog is made fails. The dialogs are
    # built by code called straight from libgimp, which is C: an exception
    # must come back as a failed call, not end the plug-in.
    expect_dialog_calls_to_fail_cleanly("memory")


# -- no display (the runner gives these scenarios none, as on a server) ------

def scenario_headless_interactive_calls_with_a_dialog_fail_cleanly():
    # gimp-console passes interactive calls on; the dialog cannot open there.
    # The call must say so and leave the image, not take the plug-in down.
    expect_dialog_calls_to_fail_cleanly("no display")


# -- unusual drawables and canvas geometry ------------------------------------
# As in the 2.10 scenarios: drawables that do not cover the canvas, or that
# the outline does not meet.

def square_stroke(x0, y0, x1, y1):
    return [x0, y0, x0, y0, x0, y0, x1, y0, x1, y0, x1, y0,
            x1, y1, x1, y1, x1, y1, x0, y1, x0, y1, x0, y1]


def scenario_object_path_start_is_where_the_path_lies():
    # Two discs: a frame would bring both back, the path encloses one only.
    left, right = Disc(45, 64, 24), Disc(120, 64, 22)

    def two_discs():
        return shape_image(170, 128, lambda x, y: 40 if left.contains(x + 0.5, y + 0.5)
                           or right.contains(x + 0.5, y + 0.5) else 215)
    image, layer = two_discs()
    add_path(image, "User path", [square_stroke(10, 25, 85, 103)], True)
    expect_object(image, layer, "from a path around the left disc", left.contains, 0.95)
    # A path beside a layer that does not fill the canvas encloses none of
    # its pixels: nothing to start from, as for a selection there.
    image, layer = two_discs()
    image.resize(270, 128, 100, 0)
    add_path(image, "User path", [square_stroke(5, 10, 90, 118)], True)
    status = call(OBJECT, image, [layer])
    check(status == Gimp.PDBStatusType.EXECUTION_ERROR and PDB.get_last_error() != "",
          "a path off the layer fails with a message (%s: %s)" % (status, PDB.get_last_error()))
    check(Gimp.Selection.is_empty(image) and path_names(image) == ["User path"],
          "the image is as before")


def layer_at(image, w, h, x, y, disc):
    """A layer of a dark disc on a light field, at (x, y) of the image."""
    layer = Gimp.Layer.new(image, "layer", w, h, Gimp.ImageType.RGB_IMAGE, 100,
                           Gimp.LayerMode.NORMAL)
    image.insert_layer(layer, None, 0)
    fill_grey(layer, w, h, lambda u, v: 40 if disc.contains(u + 0.5, v + 0.5) else 220)
    layer.set_offsets(x, y)
    return layer


def scenario_outline_beside_the_layer_is_refused():
    # The layer fills the right part of the canvas only; the user's outline
    # lies wholly on the left part, where the layer has no pixel the snake
    # could be fitted to.
    beside = square_stroke(5, 5, 90, 150)
    for iterations in (50, 300):
        for from_path in (False, True):
            what = "%s, %d iterations" % ("a path" if from_path else "a selection", iterations)
            image = Gimp.Image.new(200, 160, Gimp.ImageBaseType.RGB)
            layer = layer_at(image, 100, 100, 100, 30, Disc(50, 50, 25))
            if from_path:
                path = add_path(image, "user path", [beside], False)
            else:
                image.select_rectangle(Gimp.ChannelOps.REPLACE, 5, 5, 85, 145)
            mask = selection_mask(image)
            status = call(BASIC, image, [layer], iterations=iterations)
            check(status == Gimp.PDBStatusType.EXECUTION_ERROR and PDB.get_last_error() != "",
                  "%s: an execution error with a message (%s: %s)"
                  % (what, status, PDB.get_last_error()))
            check(selection_mask(image) == mask, "%s: the selection is as it was" % what)
            if from_path:
                check(stroke_points(path, path.get_strokes()[0]) == (beside, False),
                      "%s: the user's stroke is as it was, still open" % what)


def scenario_layer_wholly_off_the_canvas_is_refused():
    # Nothing of such a layer can be selected, from its frame or otherwise.
    for x, y, selection in ((500, 500, False), (-300, -200, False), (200, 0, False),
                            (0, -100, False), (500, 500, True)):
        what = "a layer at (%d, %d), %s" % (x, y, "a selection" if selection else "its frame")
        image = Gimp.Image.new(200, 160, Gimp.ImageBaseType.RGB)
        layer = layer_at(image, 120, 100, x, y, DISC)
        if selection:
            image.select_ellipse(Gimp.ChannelOps.REPLACE, 20, 20, 90, 80)
        mask = selection_mask(image)
        image.clean_all()
        status = call(BASIC, image, [layer], export_path=1)
        check(status == Gimp.PDBStatusType.EXECUTION_ERROR and PDB.get_last_error() != "",
              "%s: an execution error with a message (%s: %s)"
              % (what, status, PDB.get_last_error()))
        check(selection_mask(image) == mask and path_names(image) == [],
              "%s: the image is as it was" % what)
        check(not image.is_dirty(), "%s: no undo step is left" % what)


def make_live_change(image, change):
    """The change live_change.c makes inside a run, made here on a twin."""
    w, h = image.get_width(), image.get_height()
    layer = image.get_layers()[0]
    if change == "scale":
        image.scale(w // 2, h // 2)
    elif change == "crop":
        image.crop(w - 20, h - 16, 20, 16)
    elif change == "flip":
        image.flip(Gimp.OrientationType.HORIZONTAL)
    elif change == "rotate":
        image.rotate(Gimp.RotationType.DEGREES180)
    elif change == "move":
        _, x, y = layer.get_offsets()
        layer.set_offsets(x + 24, y + 12)
    elif change == "remove-layer":
        image.remove_layer(layer)
    elif change == "close":
        image.delete()


def scenario_live_runs_refuse_a_layer_changed_under_them():
    # GIMP's windows stay live while a run shows its progress: the user may
    # scale, crop, flip, turn or close the image, move or remove the layer. Both runs
    # read the layer before that; their result no longer fits and must not
    # be applied, and the run says why. live_change.c, preloaded, makes the
    # change at the run's first progress update; a twin with the same change
    # and no run shows what the image must look like.
    import os
    control = os.environ["VILO_LIVE_CHANGE_FILE"]
    disc = Disc(66, 62, 28)  # left of centre: a flip or a turn moves it
    for name in (BASIC, OBJECT):
        for change in ("scale", "crop", "move", "flip", "rotate", "remove-layer", "close"):
            what = "%s, the image changed by %s" % (name, change)
            image, layer = object_disc_image(disc=disc)
            select_rough_ellipse(image, disc)
            twin, _ = object_disc_image(disc=disc)
            select_rough_ellipse(twin, disc)
            make_live_change(twin, change)
            with open(control, "w") as note:
                note.write("%d %s\n" % (image.get_id(), change))
            status = call(name, image, [layer])
            error = PDB.get_last_error()
            if change == "close":
                # GIMP 3 keeps a closed image alive while a procedure holds
                # it: the run may end on it unseen, and it goes afterwards.
                check(not image.is_valid(), "%s: the image is closed (%s)" % (what, status))
                continue
            refused = status == Gimp.PDBStatusType.EXECUTION_ERROR
            check(refused and "while Vilo worked on it" in error,
                  "%s: the run is refused as changed under it (%s: %s)" % (what, status, error))
            same = image.get_width() == twin.get_width()
            check(same and selection_mask(image) == selection_mask(twin),
                  "%s: the image and its selection are as the change left them" % what)
            image.delete()
            twin.delete()


def scenario_live_snake_run_from_a_stroke_deleted_under_it_applies():
    # The snake closes the user's start stroke once it succeeds; the user may
    # delete that stroke while it runs. The result still fits the layer, and
    # nothing is asked of the stroke that is gone (GIMP would show the user
    # its calling error). live_change.c, preloaded, deletes it.
    import os
    image, layer = object_disc_image()
    add_path(image, "start", [square_stroke(28, 16, 132, 112)], False)
    with open(os.environ["VILO_LIVE_CHANGE_FILE"], "w") as note:
        note.write("%d remove-first-stroke\n" % image.get_id())
    status = call(BASIC, image, [layer])
    check(status == Gimp.PDBStatusType.SUCCESS,
          "the run succeeds (%s: %s)" % (status, PDB.get_last_error()))
    check(overlap(image, OBJECT_DISC.contains) > 0.9, "the disc is selected")
    image.delete()


def run_scenario(name):
    try:
        globals()["scenario_" + name]()
    except Exception:
        check(False, "the scenario raised:\n" + traceback.format_exc())
    print("SCENARIO END %s: %d failed" % (name, failures), flush=True)

