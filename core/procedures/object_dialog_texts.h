#pragma once
// What the object dialog shows on every host: its title, its settings
// rows (label, steps, tooltip; ranges are the arguments'), the hints frame
// and the preview's texts, and how long it waits before starting again
// after a change. Texts are translation ids.

#include <array>

#include "core/procedures/object_settings.h"
#include "core/translatable.h"

constexpr const char* OBJECT_DIALOG_TITLE = N_("Vilo Object Select");
constexpr const char* OBJECT_DIALOG_ROLE = "vilo-object";
// A change starts a new preview run after this much quiet.
constexpr int OBJECT_RESTART_PAUSE_MS = 300;
// The view's own redraw clock for the marching contour.
constexpr int OBJECT_TICK_MS = 90;

struct ObjectScaleRow {
  ObjectArgument argument;  // its range is the argument's
  const char* label;
  double step, page;
  int digits;
  const char* tooltip;
};

// clang-format off
constexpr std::array<ObjectScaleRow, 4> OBJECT_SCALE_ROWS = {{
    {OBJECT_ARG_SMOOTHNESS, N_("S_moothness:"), 0.01, 0.1, 2,
     N_("Higher: a smoother, shorter outline that bridges small notches and ignores faint edges; "
        "lower: an outline that follows every wiggle")},
    {OBJECT_ARG_REACH,      N_("Re_ach:"),      1,    10,  0,
     N_("How far, in pixels, the object may extend past the start outline; 0 keeps it inside")},
    {OBJECT_ARG_EFFORT,     N_("_Effort:"),     0.01, 0.1, 2,
     N_("Higher looks at a finer copy of the image and tries longer: keeps thinner parts, takes "
        "longer")},
    {OBJECT_ARG_EDGE_PULL,  N_("Edge _pull:"),  0.01, 0.1, 2,
     N_("How hard the final outline snaps onto colour edges rather than following the learned "
        "look alone")},
}};
// clang-format on

constexpr const char* OBJECT_OUTLINE_FRAME = N_("Outline");
constexpr const char* OBJECT_KEEP_PATH_LABEL = N_("_Keep the outline as a path");
constexpr const char* OBJECT_HINTS_FRAME = N_("Hints");
constexpr const char* OBJECT_HINTS_HOW =
    N_("Paint in the preview: the left button marks sure object, the right button (or Ctrl "
       "with the left) sure background. The outline moves again after each stroke.");
constexpr const char* OBJECT_CLEAR_HINTS = N_("Clear h_ints");
constexpr const char* OBJECT_CLEAR_HINTS_TOOLTIP = N_("Remove every painted hint");
constexpr const char* OBJECT_PREVIEW_TOOLTIP =
    N_("Paint hints: the left mouse button marks sure object (green), the right button or "
       "Ctrl with the left sure background (red). They reach the run as the per-pixel "
       "hints a script passes in the hints channel: white (192..255) sure object, mid grey "
       "(64..191) sure background, black (0..63) no hint.");
constexpr const char* OBJECT_ZOOM_OUT = N_("Zoom out");
constexpr const char* OBJECT_ZOOM_IN = N_("Zoom in");
constexpr const char* OBJECT_ZOOM_FIT = N_("Show the whole image");
// When memory runs out for the preview's view.
constexpr const char* OBJECT_STROKE_NO_MEMORY =
    N_("Not enough memory to paint: the stroke ends here.");
constexpr const char* OBJECT_ZOOM_NO_MEMORY =
    N_("Not enough memory for this zoom: the view stays as it was.");
