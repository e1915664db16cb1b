# The image side of window_changes.sh, run by GIMP 3's Python batch
# interpreter in a GIMP with its windows: makes an image with a display, as
# a user's, and answers the driver's questions about it while the driver
# changes it through GIMP's menus under the open object dialog. The batch
# waits in GIMP's main loop, so its windows stay live meanwhile.
#
# The driver writes DIR/q.N holding one request; the answer goes to DIR/a.N:
#   snapshot  the image as it is now is kept; answers "changed" or "same"
#             against the image as it was made
#   check     compares the image with the snapshot: PASS/FAIL on stdout
#   end       the batch returns (and GIMP quits)
import hashlib
import os
import time

# The helpers of the headless scenarios; VILO_TESTS names this folder.
exec(open(os.path.join(os.environ["VILO_TESTS"], "scenarios.py")).read())

# Left of centre and above it: a flip or a turn moves it.
WINDOW_DISC = Disc(60, 56, 30)


def image_state(image):
    """What a user could see of the image: its size, layers, pixels, selection."""
    if not image.is_valid():
        return "closed"
    layers = image.get_layers()
    look = "".join(hashlib.md5(bytes(pixels(layer, "Y' u8"))).hexdigest()[:12]
                   for layer in layers)
    mask = hashlib.md5(bytes(selection_mask(image))).hexdigest()[:12]
    return "%dx%d, %d layers %s, selection %s" % (image.get_width(), image.get_height(),
                                                 len(layers), look, mask)


def paint_block_as_last_step(image, layer):
    """A black block painted over the layer, the selection kept: one undo step."""
    image.undo_group_start()
    kept = Gimp.Selection.save(image)
    image.select_rectangle(Gimp.ChannelOps.REPLACE, 100, 10, 50, 100)
    Gimp.context_set_foreground(Gegl.Color.new("black"))
    layer.edit_fill(Gimp.FillType.FOREGROUND)
    image.select_item(Gimp.ChannelOps.REPLACE, kept)
    image.remove_channel(kept)
    image.undo_group_end()


def run_window_case(case, folder):
    image, layer = object_disc_image(disc=WINDOW_DISC)
    select_rough_ellipse(image, WINDOW_DISC)
    if case == "undo-paint":
        paint_block_as_last_step(image, layer)
    # Clean, so closing it asks nothing.
    image.clean_all()
    Gimp.Display.new(image)
    made = image_state(image)
    kept = None
    with open(os.path.join(folder, "ready"), "w") as note:
        note.write("%d\n" % image.get_id())
    deadline = time.time() + 200
    n = 0
    while time.time() < deadline:
        request_file = os.path.join(folder, "q.%d" % n)
        if not os.path.exists(request_file):
            time.sleep(0.1)
            continue
        request = open(request_file).read().strip()
        answer = "ok"
        if request == "snapshot":
            kept = image_state(image)
            answer = "same" if kept == made else "changed"
        elif request == "check":
            now = image_state(image)
            check(kept is not None and now == kept,
                  "%s: the image is as the change left it (%s; after the change %s)"
                  % (case, now, kept))
        # Whole or not at all: the driver may look at any moment.
        with open(os.path.join(folder, "a.tmp"), "w") as note:
            note.write(answer + "\n")
        os.replace(os.path.join(folder, "a.tmp"), os.path.join(folder, "a.%d" % n))
        n += 1
        if request == "end":
            break
    print("WINDOW CASE END %s: %d failed" % (case, failures), flush=True)
