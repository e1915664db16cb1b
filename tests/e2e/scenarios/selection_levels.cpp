// A selection counts where it is selected at least half, whatever the
// image's precision. The host keeps the selection as linear coverage in the
// image's component type, and hands a plug-in its legacy tiles in 8-bit
// perceptual encoding until that plug-in process has asked for the real
// precision (querying an image's precision or a drawable's buffer asks for
// it): read before that, a linear 0.4 arrives as 170, over the half. A
// hints channel counts by the grey painted into it, which a linear image
// stores linear. Each case runs in an 8-bit perceptual image and in 8-bit,
// 16-bit and float linear ones, with levels on both sides of each
// threshold. The snake's start is traced by the host's own selection to
// path, which counts 127 of 255 (0.497-0.498) as inside too: no level here
// falls in that step.

#include <functional>
#include <string>
#include <vector>

#include "../driver/host.h"
#include "../driver/object_host.h"
#include "../driver/scenario.h"

namespace {

constexpr int SUCCESS = GIMP_PDB_SUCCESS;

struct PrecisionCase {
  GimpPrecision precision;
  const char* name;
};
const PrecisionCase PRECISIONS[] = {
    {GIMP_PRECISION_U8_GAMMA, "8-bit perceptual"},
    {GIMP_PRECISION_U8_LINEAR, "8-bit linear"},
    {GIMP_PRECISION_U16_LINEAR, "16-bit linear"},
    {GIMP_PRECISION_FLOAT_LINEAR, "float linear"},
};

// Selection levels just below, at and just above the half, and further off.
const float SELECTION_LEVELS[] = {0.40f, 0.49f, 0.50f, 0.51f, 0.60f};

struct Box {
  int x0, y0, x1, y1;
  bool contains(double x, double y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

// An RGB image of the precision: a dark box on a light ground.
TestImage box_image(GimpPrecision precision, const Box& box) {
  TestImage img;
  img.image = gimp_image_new_with_precision(200, 120, GIMP_RGB, precision);
  img.layer =
      gimp_layer_new(img.image, "Box", 200, 120, GIMP_RGB_IMAGE, 100, GIMP_LAYER_MODE_NORMAL);
  gimp_image_insert_layer(img.image, img.layer, 0, 0);
  write_float_levels(img.layer, "Y' float", [&](int x, int y) {
    return box.contains(x + 0.5, y + 0.5) ? 40 / 255.0f : 215 / 255.0f;
  });
  return img;
}

// The share of a shape's pixels selected at least half.
double selected_share(gint32 image, const std::function<bool(double x, double y)>& shape) {
  const std::vector<guchar> mask = selection_bytes(image);
  const int width = gimp_image_width(image), height = gimp_image_height(image);
  long selected = 0, all = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (!shape(x + 0.5, y + 0.5)) continue;
      selected += mask[static_cast<size_t>(y) * width + x] >= 128;
      ++all;
    }
  }
  return static_cast<double>(selected) / static_cast<double>(all);
}

double selected_share(gint32 image, const Box& box) {
  return selected_share(image, [&](double x, double y) { return box.contains(x, y); });
}

const Box OBJECT{40, 30, 160, 90};
// The start's two halves, each over half the object and some ground.
const Box LEFT_START{24, 16, 100, 104}, RIGHT_START{100, 16, 176, 104};
// The object's pixels within each half, clear of the start's edges.
const Box LEFT_PART{46, 36, 94, 84}, RIGHT_PART{106, 36, 154, 84};

}  // namespace

SCENARIO(object_start_is_the_selection_from_half_in_every_precision) {
  expect_calling_errors();  // the faint starts are refused
  for (const PrecisionCase& p : PRECISIONS) {
    for (float level : SELECTION_LEVELS) {
      const bool inside = level >= 0.5f;
      const std::string at = format("%s, selection at %.2f", p.name, level);
      // The left half fully selected, the right half at the level; the
      // object may not grow past the start.
      ObjectArguments within_start;
      within_start.reach = 0;
      {
        const TestImage img = box_image(p.precision, OBJECT);
        write_float_levels(gimp_image_get_selection(img.image), "Y float", [&](int x, int y) {
          return LEFT_START.contains(x, y) ? 1.0f : RIGHT_START.contains(x, y) ? level : 0.0f;
        });
        const ObjectCall call =
            call_object(GIMP_RUN_NONINTERACTIVE, img.image, img.layer, within_start);
        const double left = selected_share(img.image, LEFT_PART);
        const double right = selected_share(img.image, RIGHT_PART);
        std::printf("%s beside a full one: left part %.3f, right part %.3f selected\n", at.c_str(),
                    left, right);
        checks.expect(call.status == SUCCESS && left >= 0.95,
                      format("%s: the fully selected half of the object is found (status %d "
                             "\"%s\", %.3f of it)",
                             at.c_str(), call.status, call.message.c_str(), left));
        checks.expect(inside ? right >= 0.95 : right <= 0.05,
                      format("%s: the half under it is %s (%.3f of it selected)", at.c_str(),
                             inside ? "found too" : "left out", right));
        gimp_image_delete(img.image);
      }
      // The level alone: below the half, there is nothing to start from.
      {
        const TestImage img = box_image(p.precision, OBJECT);
        write_float_levels(gimp_image_get_selection(img.image), "Y float",
                           [&](int x, int y) { return RIGHT_START.contains(x, y) ? level : 0.0f; });
        const std::vector<guchar> before = selection_bytes(img.image);
        const ObjectCall call =
            call_object(GIMP_RUN_NONINTERACTIVE, img.image, img.layer, within_start);
        const double right = selected_share(img.image, RIGHT_PART);
        if (inside) {
          checks.expect(call.status == SUCCESS && right >= 0.95,
                        format("%s alone: the half of the object under it is found (status %d "
                               "\"%s\", %.3f of it)",
                               at.c_str(), call.status, call.message.c_str(), right));
        } else {
          checks.expect(call.status == GIMP_PDB_EXECUTION_ERROR && !call.message.empty() &&
                            selection_bytes(img.image) == before,
                        format("%s alone: refused with a message, the selection as it was "
                               "(status %d \"%s\")",
                               at.c_str(), call.status, call.message.c_str()));
        }
        gimp_image_delete(img.image);
      }
    }
  }
}

namespace {

struct Disc {
  double cx, cy, r;
  bool contains(double x, double y) const {
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
  }
};

enum class Hint { none, background, object };

struct HintLevel {
  float grey;  // as painted: the foreground colour's grey, perceptual
  Hint hint;
};
// Around the thresholds at a quarter and three quarters of the grey, and
// the selection levels above.
const HintLevel HINT_LEVELS[] = {
    {0.22f, Hint::none},       {0.28f, Hint::background}, {0.40f, Hint::background},
    {0.50f, Hint::background}, {0.60f, Hint::background}, {0.72f, Hint::background},
    {0.78f, Hint::object},
};

}  // namespace

SCENARIO(object_hints_count_by_the_grey_painted_in_every_precision) {
  // Two dark discs inside the start; the hints cover the right disc and a
  // patch of ground between them.
  const Disc left{45, 64, 24}, right{120, 64, 22};
  const Box patch{74, 50, 94, 78};
  for (const PrecisionCase& p : PRECISIONS) {
    for (const HintLevel& h : HINT_LEVELS) {
      const std::string at = format("%s, hints painted at %.2f", p.name, h.grey);
      TestImage img;
      img.image = gimp_image_new_with_precision(170, 128, GIMP_RGB, p.precision);
      img.layer =
          gimp_layer_new(img.image, "Discs", 170, 128, GIMP_RGB_IMAGE, 100, GIMP_LAYER_MODE_NORMAL);
      gimp_image_insert_layer(img.image, img.layer, 0, 0);
      write_float_levels(img.layer, "Y' float", [&](int x, int y) {
        return left.contains(x + 0.5, y + 0.5) || right.contains(x + 0.5, y + 0.5) ? 40 / 255.0f
                                                                                   : 215 / 255.0f;
      });
      // Painted as a user or a script would: the foreground colour filled
      // into a selection of the channel.
      const GimpRGB black = {0, 0, 0, 1};
      const gint32 hints = gimp_channel_new(img.image, "Hints", 170, 128, 50, &black);
      gimp_image_insert_channel(img.image, hints, 0, 0);
      const GimpRGB grey = {h.grey, h.grey, h.grey, 1};
      gimp_context_push();
      gimp_context_set_foreground(&grey);
      gimp_context_set_antialias(FALSE);
      gimp_image_select_ellipse(img.image, GIMP_CHANNEL_OP_REPLACE, right.cx - right.r - 2,
                                right.cy - right.r - 2, 2 * right.r + 4, 2 * right.r + 4);
      gimp_image_select_rectangle(img.image, GIMP_CHANNEL_OP_ADD, patch.x0, patch.y0,
                                  patch.x1 - patch.x0, patch.y1 - patch.y0);
      gimp_edit_fill(hints, GIMP_FILL_FOREGROUND);
      gimp_context_pop();
      gimp_image_select_rectangle(img.image, GIMP_CHANNEL_OP_REPLACE, 8, 20, 154, 88);

      ObjectArguments arguments;
      arguments.hints = hints;
      const ObjectCall call = call_object(GIMP_RUN_NONINTERACTIVE, img.image, img.layer, arguments);
      const double left_share =
          selected_share(img.image, [&](double x, double y) { return left.contains(x, y); });
      const double right_share =
          selected_share(img.image, [&](double x, double y) { return right.contains(x, y); });
      const double patch_share = selected_share(img.image, patch);
      std::printf("%s: %.3f of the left disc, %.3f of the right one, %.3f of the patch selected\n",
                  at.c_str(), left_share, right_share, patch_share);
      checks.expect(call.status == SUCCESS && left_share >= 0.95,
                    format("%s: the left disc is selected (status %d \"%s\", %.3f of it)",
                           at.c_str(), call.status, call.message.c_str(), left_share));
      const bool right_selected = h.hint != Hint::background;
      checks.expect(right_selected ? right_share >= 0.95 : right_share <= 0.05,
                    format("%s: the right disc %s (%.3f of it selected)", at.c_str(),
                           right_selected ? "is selected" : "is marked background", right_share));
      const bool patch_selected = h.hint == Hint::object;
      checks.expect(patch_selected ? patch_share >= 0.95 : patch_share <= 0.05,
                    format("%s: the ground patch %s (%.3f of it selected)", at.c_str(),
                           patch_selected ? "is marked object" : "stays out", patch_share));
      gimp_image_delete(img.image);
    }
  }
}

SCENARIO(snake_starts_from_the_selection_from_half_in_every_precision) {
  expect_calling_errors();  // the faint starts are refused
  for (const PrecisionCase& p : PRECISIONS) {
    for (float level : SELECTION_LEVELS) {
      const bool inside = level >= 0.5f;
      const std::string at = format("%s, selection at %.2f", p.name, level);
      const TestImage img = box_image(p.precision, OBJECT);
      write_float_levels(gimp_image_get_selection(img.image), "Y float", [&](int x, int y) {
        return x >= 24 && x < 176 && y >= 16 && y < 104 ? level : 0.0f;
      });
      const std::vector<guchar> before = selection_bytes(img.image);
      std::string message;
      const int status = call_procedure("vilo-plug-in", GIMP_RUN_NONINTERACTIVE, img.image,
                                        img.layer, {}, 16, &message);
      const bool unchanged = selection_bytes(img.image) == before;
      const double iou =
          selection_iou(img.image, [&](double x, double y) { return OBJECT.contains(x, y); });
      std::printf("%s: status %d \"%s\", selection %s, IoU with the box %.3f\n", at.c_str(), status,
                  message.c_str(), unchanged ? "unchanged" : "changed", iou);
      if (inside) {
        checks.expect(status == SUCCESS && iou >= 0.85,
                      format("%s: the snake closes on the box (status %d \"%s\", IoU %.3f)",
                             at.c_str(), status, message.c_str(), iou));
      } else {
        checks.expect(status == GIMP_PDB_EXECUTION_ERROR &&
                          message.find("No outline could be traced") != std::string::npos &&
                          unchanged,
                      format("%s: no outline, the selection as it was (status %d \"%s\")",
                             at.c_str(), status, message.c_str()));
      }
      gimp_image_delete(img.image);
    }
  }
}

SCENARIO(object_hints_from_the_selection_read_as_its_saved_copy_in_every_precision) {
  // A script may hand the selection itself in as the hints channel. Its
  // levels count as the channel the host makes of it (Select > Save to
  // Channel, the quick mask) shows them: the same hints from both. The left
  // half is fully selected (the start, and sure object); the right half
  // faintly, which as a channel is a dark grey, and the object may reach
  // into it.
  ObjectArguments arguments;
  arguments.reach = 60;
  for (const PrecisionCase& p : PRECISIONS) {
    double right[2] = {0, 0};
    std::vector<guchar> result[2];
    for (int saved = 0; saved < 2; ++saved) {
      const TestImage img = box_image(p.precision, OBJECT);
      const gint32 selection = gimp_image_get_selection(img.image);
      write_float_levels(selection, "Y float", [&](int x, int y) {
        return LEFT_START.contains(x, y) ? 1.0f : RIGHT_START.contains(x, y) ? 0.1f : 0.0f;
      });
      arguments.hints = saved ? gimp_selection_save(img.image) : selection;
      const ObjectCall call = call_object(GIMP_RUN_NONINTERACTIVE, img.image, img.layer, arguments);
      right[saved] = selected_share(img.image, RIGHT_PART);
      result[saved] = selection_bytes(img.image);
      checks.expect(
          call.status == SUCCESS,
          format("%s, hints from the %s: the run succeeds (status %d \"%s\")", p.name,
                 saved ? "saved selection" : "selection", call.status, call.message.c_str()));
      gimp_image_delete(img.image);
    }
    std::printf("%s: right part %.3f selected with the selection as hints, %.3f with its copy\n",
                p.name, right[0], right[1]);
    checks.expect(result[0] == result[1],
                  format("%s: the selection and its saved copy give the same hints (right part "
                         "%.3f and %.3f selected)",
                         p.name, right[0], right[1]));
  }
}
