# The object procedure on GIMP 3 for object_compare.sh: runs it with the
# defaults on the image as it is and writes the selection as a binary PGM,
# read as gimp2's file-pgm-save writes a saved selection.


def save(image, path_out):
    layer = image.get_layers()[0]
    procedure = Gimp.get_pdb().lookup_procedure("vilo-plug-in-object")
    config = procedure.create_config()
    config.set_property("run-mode", Gimp.RunMode.NONINTERACTIVE)
    config.set_property("image", image)
    config.set_core_object_array("drawables", [layer])
    procedure.run(config)
    iw, ih = image.get_width(), image.get_height()
    mask = image.get_selection().get_buffer().get(Gegl.Rectangle.new(0, 0, iw, ih), 1.0,
                                                  "Y u8", Gegl.AbyssPolicy.NONE)
    with open(path_out, "wb") as out:
        out.write(b"P5\n%d %d\n255\n" % (iw, ih) + mask)
