#pragma once
// The full-resolution pass: the working copy's decision is carried to
// drawable pixels, and only the pixels near its outline (about one working
// pixel each side) are decided again by a pairwise cut on their own colours,
// so the edge is exact without holding full-size feature planes.

#include <cstdint>
#include <vector>

#include "core/object/gmm.h"
#include "core/object/object_select.h"
#include "core/object/plane.h"
#include "core/object/scale.h"

namespace vilo::object {

struct FullSizeInput {
  const ObjectImage& image;
  const std::vector<Hint>* hints;      // drawable size, or null
  Rect crop;                           // drawable pixels the working copy covers
  double sx = 1, sy = 1;               // working pixels per drawable pixel
  const std::vector<uint8_t>& labels;  // working copy's decision, 1 object
  const Plane& prior;                  // working copy's log ratio from colour and texture
  // Working pixels (1) whose side the pairwise pass chose against their own
  // look, such as narrow gaps it bridged: decided again at full size
  // wherever they are. Null: only the band along the outline.
  const Plane* doubt;
  // False: no pixel is decided again (only hints still say), each keeps the
  // working copy's side: for a kept start, where the models told nothing
  // apart and a cut along the outline would only pull it to the shortest
  // line through the band, a few working pixels inside.
  bool decide_again;
  // When no pixel is decided again: the start as drawn (drawable size, 128
  // and up inside), whose side each pixel keeps exactly, so that a kept
  // start is the one drawn, not its working copy's rounder, coarser and
  // slightly wider twin; null for a frame, whose working copy's side stands.
  const ByteMask* drawn;
  const Gmm& object;  // colour models over Lab (or intensity), alpha last,
  const Gmm& ground;  // each scaled by gain
  const std::vector<float>& gain;
  const ObjectParams& params;
  int threads = 1;
  // Where the object may be besides brushed pixels, as the working copy's
  // cut holds it: inside the start as drawn, or, when the params give a
  // reach, within `reach` working pixels of the start (`start_distance`,
  // on the working grid). Null for a frame: anywhere. Nothing decided
  // again at full size may pass it, the band along the outline and pixels
  // in doubt included.
  const Plane* start_distance = nullptr;
  float reach = 0;
  // When above 0, the reach in drawable pixels, held exactly: a pixel past
  // the start drawn may be object only with a drawn pixel's centre within
  // it. For a working copy so coarse that the reach is under one working
  // pixel, which `reach` cannot be (a reach of 3 px came back as 7 on a
  // 3000 px layer).
  float exact_reach = 0;
  // Asked for a cancel as the pass goes, from the calling thread only (a
  // host's observer may be); null: never stops.
  ObjectObserver* watch = nullptr;
};

// Drawable-size mask, 255 object, 0 elsewhere; empty (no values) when the
// watch said stop.
ByteMask full_size_cut(const FullSizeInput& in);

}  // namespace vilo::object
