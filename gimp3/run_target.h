#pragma once
// The image and drawable a run read, as it read them. GIMP's own windows
// stay live under a plug-in's dialog and progress bar: meanwhile the user
// may close the image, remove the layer, or scale, crop or move it, and a
// result computed from the layer as it was would then be applied where it
// no longer fits (a selection of the old size, shifted by a crop, or beside
// an object the user flipped over). Checked
// just before a result is applied; what GIMP changes between that check and
// the write itself is not caught. Nor is an image closed under a call from
// a script or plug-in: that call holds the image, which stays valid and
// listed among GIMP's images, and libgimp says nothing of its views (a run
// from GIMP's menus holds nothing: the image closed there is gone).

#include <libgimp/gimp.h>

#include "core/procedures/drawable_look.h"

struct RunTarget : DrawableAsRead {
  GimpImage* image = nullptr;
  GimpDrawable* drawable = nullptr;
};

RunTarget run_target_of(GimpImage* image, GimpDrawable* drawable);

// Why a run cannot go on (translated) when its image is closed or its
// drawable removed, or nullptr while both are there. Asks GIMP only about
// objects it still knows.
const char* run_target_gone(GimpImage* image, GimpDrawable* drawable);

// Why a result computed from `read` cannot be applied now (translated), or
// nullptr when its image and drawable are still there, as they were read.
const char* run_target_changed(const RunTarget& read);
