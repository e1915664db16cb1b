# One comparison case on GIMP 3, as gimp2.scm does it on 2.10; the
# selection is written as a binary PGM.
import gi

gi.require_version("Gimp", "3.0")
gi.require_version("Gegl", "0.4")
from gi.repository import Gegl, Gimp, Gio  # noqa: E402


def vilo_host_case(path_in, path_out, outline, x, y, w, h, blur, radius):
    image = Gimp.file_load(Gimp.RunMode.NONINTERACTIVE, Gio.File.new_for_path(path_in))
    layer = image.get_layers()[0]
    if outline == "ellipse":
        image.select_ellipse(Gimp.ChannelOps.REPLACE, x, y, w, h)
    elif outline == "path":
        r, b = x + w, y + h
        path = Gimp.Path.new(image, "outline")
        image.insert_path(path, None, 0)
        path.stroke_new_from_points(Gimp.PathStrokeType.BEZIER,
                                    [x, y, x, y, x, y, r, y, r, y, r, y,
                                     r, b, r, b, r, b, x, b, x, b, x, b], True)
    procedure = Gimp.get_pdb().lookup_procedure("vilo-plug-in")
    config = procedure.create_config()
    config.set_property("run-mode", Gimp.RunMode.NONINTERACTIVE)
    config.set_property("image", image)
    config.set_core_object_array("drawables", [layer])
    config.set_property("gaussian-blur", blur)
    config.set_property("blur-radius", radius)
    procedure.run(config)
    iw, ih = image.get_width(), image.get_height()
    mask = image.get_selection().get_buffer().get(Gegl.Rectangle.new(0, 0, iw, ih), 1.0,
                                                  "Y u8", Gegl.AbyssPolicy.NONE)
    with open(path_out, "wb") as out:
        out.write(b"P5\n%d %d\n255\n" % (iw, ih) + mask)
