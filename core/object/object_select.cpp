#include "core/object/object_select.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "core/object/cancel_watch.h"
#include "core/object/contour_stage.h"
#include "core/object/cut_stage.h"
#include "core/object/drawn_cells.h"
#include "core/object/empty_parts.h"
#include "core/object/features.h"
#include "core/object/full_size_cut.h"
#include "core/object/gmm.h"
#include "core/object/learning.h"
#include "core/object/merged_parts.h"
#include "core/object/outline.h"
#include "core/object/parallel.h"
#include "core/object/part_contrast.h"
#include "core/object/regions.h"
#include "core/object/side_by_side.h"
#include "core/object/working_copy.h"
#include "core/translatable.h"

namespace vilo::object {
namespace {

constexpr int64_t kMinStart = 16;  // a start of fewer pixels says nothing about an object

ObjectResult refused(const char* why) {
  ObjectResult r;
  r.status = ObjectStatus::refused;
  r.reason = why;
  return r;
}
ObjectResult cancelled() {
  ObjectResult r;
  r.status = ObjectStatus::cancelled;
  return r;
}

bool in_range(float v, float lo, float hi) { return std::isfinite(v) && v >= lo && v <= hi; }

// Frees what only the working-copy stages read (the feature planes but not
// their gains, the reduced image, the start's planes and hints).
void release_working_planes(Work& wk, Features& all, Features& fine) {
  for (Features* f : {&all, &fine}) std::vector<Plane>().swap(f->planes);
  wk.image = ObjectImage();
  for (std::vector<uint8_t>* v : {&wk.start, &wk.bound, &wk.strip}) std::vector<uint8_t>().swap(*v);
  std::vector<int8_t>().swap(wk.hint);
  wk.start_distance = Plane();
}

// Whether p lies inside the ring (a ray to +x crosses it an odd number of
// times). p must not lie on the ring.
bool encloses(const Ring& ring, Point p) {
  bool inside = false;
  const std::vector<Point>& q = ring.points;
  for (size_t i = 0, j = q.size() - 1; i < q.size(); j = i++)
    if ((q[i].y > p.y) != (q[j].y > p.y) &&
        p.x < q[j].x + (p.y - q[j].y) * (q[i].x - q[j].x) / (q[i].y - q[j].y))
      inside = !inside;
  return inside;
}

struct Extent {
  double area, x0, y0, x1, y1;
};

// Whether the ring encloses the centre of a pixel brushed `kind`. Only the
// pixels of the ring's box are looked at, and only a brushed one is tested
// against the ring.
bool encloses_brushed(const Ring& ring, const Extent& e, const std::vector<Hint>& hints,
                      int32_t width, int32_t height, Hint kind) {
  const int32_t x0 = std::max(0, static_cast<int32_t>(std::floor(e.x0)));
  const int32_t y0 = std::max(0, static_cast<int32_t>(std::floor(e.y0)));
  const int32_t x1 = std::min(width, static_cast<int32_t>(std::ceil(e.x1)));
  const int32_t y1 = std::min(height, static_cast<int32_t>(std::ceil(e.y1)));
  for (int32_t y = y0; y < y1; ++y)
    for (int32_t x = x0; x < x1; ++x)
      if (hints[static_cast<size_t>(y) * width + x] == kind && encloses(ring, {x + 0.5, y + 0.5}))
        return true;
  return false;
}

// The traced rings less specks (outer rings enclosing under min_part) and
// pin-holes (holes under min_hole), and less the holes inside a dropped
// speck: kept on its own, such a hole would be filled in as object. Whatever
// lies inside a ring is smaller than it, so only a hole smaller than
// min_part can be inside a speck, and nothing else can outlive the ring
// around it. A ring around pixels brushed as its own side (object in a
// part, background in a hole) stays however small: brushed pixels are hard,
// and a dot brushed on a small detached part is no speck to the user.
// `hints` (null, or width * height) are the drawable's, as the rings are.
// min_part and min_hole are each ring's own.
std::vector<Ring> without_specks(std::vector<Ring> rings, const std::vector<double>& min_part,
                                 const std::vector<double>& min_hole,
                                 const std::vector<Hint>* hints, int32_t width, int32_t height) {
  std::vector<Extent> ex;
  ex.reserve(rings.size());
  for (const Ring& r : rings) {
    const Point first = r.points.empty() ? Point{} : r.points[0];
    Extent e{ring_area(r), first.x, first.y, first.x, first.y};
    for (const Point& p : r.points)
      e.x0 = std::min(e.x0, p.x), e.y0 = std::min(e.y0, p.y), e.x1 = std::max(e.x1, p.x),
      e.y1 = std::max(e.y1, p.y);
    ex.push_back(e);
  }
  // Brushed rings that would go as too small; the points of a traced ring
  // lie between pixel centres, so a brushed centre is never on one.
  std::vector<uint8_t> brushed(rings.size(), 0);
  if (hints)
    for (size_t i = 0; i < rings.size(); ++i) {
      const bool outer = ex[i].area < 0;
      if (outer ? -ex[i].area < min_part[i] : ex[i].area < min_hole[i])
        brushed[i] = encloses_brushed(rings[i], ex[i], *hints, width, height,
                                      outer ? Hint::object : Hint::background);
    }
  std::vector<size_t> specks;
  for (size_t i = 0; i < rings.size(); ++i)
    if (ex[i].area < 0 && -ex[i].area < min_part[i] && !brushed[i]) specks.push_back(i);
  // No hole as large as the largest speck measure lies inside a speck.
  const double any_speck =
      min_part.empty() ? 0 : *std::max_element(min_part.begin(), min_part.end());
  auto in_a_speck = [&](size_t hole) {
    const Extent& h = ex[hole];
    for (size_t s : specks) {
      const Extent& o = ex[s];
      if (-o.area > h.area && o.x0 < h.x0 && o.y0 < h.y0 && o.x1 > h.x1 && o.y1 > h.y1 &&
          encloses(rings[s], rings[hole].points[0]))
        return true;
    }
    return false;
  };
  std::vector<uint8_t> keep(rings.size());
  for (size_t i = 0; i < rings.size(); ++i)
    keep[i] = ex[i].area < 0 ? -ex[i].area >= min_part[i] || brushed[i]
                             : (ex[i].area >= min_hole[i] || brushed[i]) &&
                                   (ex[i].area >= any_speck || !in_a_speck(i));
  // A brushed part inside a pin-hole that goes is object already, the hole
  // filled in around it: kept, its ring would lie inside the part's without
  // a hole between, which a path filled even-odd (GIMP's path to selection)
  // turns into a hole. Only a brushed part can be that small, and the ring
  // nearest around it is the hole it lies in.
  for (size_t i = 0; i < rings.size(); ++i) {
    if (!keep[i] || !brushed[i] || ex[i].area >= 0) continue;
    const Extent& p = ex[i];
    size_t nearest = rings.size();
    for (size_t k = 0; k < rings.size(); ++k) {
      const Extent& o = ex[k];
      if (k != i && std::abs(o.area) > -p.area && o.x0 < p.x0 && o.y0 < p.y0 && o.x1 > p.x1 &&
          o.y1 > p.y1 &&
          (nearest == rings.size() || std::abs(o.area) < std::abs(ex[nearest].area)) &&
          encloses(rings[k], rings[i].points[0]))
        nearest = k;
    }
    if (nearest < rings.size() && ex[nearest].area > 0 && !keep[nearest]) keep[i] = 0;
  }
  std::vector<Ring> out;
  for (size_t i = 0; i < rings.size(); ++i)
    if (keep[i]) out.push_back(std::move(rings[i]));
  return out;
}

}  // namespace

const char* validate(const ObjectParams& p) {
  if (!in_range(p.smoothness, 0.f, 1.f)) return N_("Smoothness must be between 0 and 1");
  if (!in_range(p.reach, 0.f, 256.f)) return N_("Reach must be between 0 and 256 pixels");
  if (!in_range(p.effort, 0.f, 1.f)) return N_("Effort must be between 0 and 1");
  if (!in_range(p.edge_pull, 0.f, 1.f)) return N_("Edge pull must be between 0 and 1");
  return nullptr;
}

ObjectResult select_in(const ObjectImage& image, const ObjectStart& start,
                       const std::vector<Hint>* hints, const ObjectParams& params, int threads,
                       ObjectObserver& observer, bool part_alone);

// Working copies' worth of pixels that a run's parts run alone may take.
constexpr double kAloneBudget = 4;
// Working pixels the cut kept in a part under which the part runs alone.
constexpr int64_t kFewCells = 25;
// How far the finish stage has got once the parts run alone have ended: the
// parts are most of its time on a large layer, what follows is merging
// their results.
constexpr float kPartsDone = 0.9f;

// Per part, the crop it runs alone on: its drawn pixels (which lie within a
// working pixel of its own) and `pad` drawable pixels around them.
std::vector<Rect> alone_crops_of(const Work& wk, const StartParts& parts, int32_t pad, int32_t w,
                                 int32_t h) {
  std::vector<Rect> crops = part_boxes(wk, parts, wk.start, 1, w, h);
  for (Rect& c : crops) {
    if (c.width == 0) continue;
    const int32_t x0 = std::max(0, c.x - pad), y0 = std::max(0, c.y - pad);
    c = {x0, y0, std::min(w, c.x + c.width + pad) - x0, std::min(h, c.y + c.height + pad) - y0};
  }
  return crops;
}

// Whether any pixel of `c` (of a drawable `width` wide) is brushed.
bool brushed_within(const std::vector<Hint>* hints, Rect c, int32_t width) {
  if (!hints) return false;
  for (int32_t y = c.y; y < c.y + c.height; ++y) {
    const auto row = hints->begin() + static_cast<ptrdiff_t>(y) * width + c.x;
    if (std::any_of(row, row + c.width, [](Hint h) { return h != Hint::none; })) return true;
  }
  return false;
}

// Part `part` of a run's start, run alone on the crop `c` of its drawable, on
// the calling thread (the result does not depend on the thread count).
ObjectResult run_alone(const ObjectImage& image, const ByteMask& drawn,
                       const std::vector<Hint>* hints, const ObjectParams& params,
                       ObjectObserver& observer, const Work& wk, const StartParts& parts,
                       int32_t part, Rect c) {
  const int32_t ch = image.channels;
  ObjectImage sub{c.width, c.height, ch, image.has_alpha,
                  std::vector<float>(static_cast<size_t>(c.width) * c.height * ch)};
  for (int32_t y = 0; y < c.height; ++y) {
    const float* from = &image.pixels[(static_cast<size_t>(c.y + y) * image.width + c.x) * ch];
    std::copy_n(from, static_cast<size_t>(c.width) * ch,
                &sub.pixels[static_cast<size_t>(y) * c.width * ch]);
  }
  std::vector<Hint> sub_hints;
  if (hints) {
    sub_hints.resize(static_cast<size_t>(c.width) * c.height);
    for (int32_t y = 0; y < c.height; ++y)
      std::copy_n(&(*hints)[static_cast<size_t>(c.y + y) * image.width + c.x], c.width,
                  &sub_hints[static_cast<size_t>(y) * c.width]);
  }
  return select_in(sub, {drawn_part(drawn, wk, parts, part, c), false},
                   hints ? &sub_hints : nullptr, params, 1, observer, true);
}

// part_alone: a run of one part of a larger run's start, on a crop of its
// drawable, which neither starts workers of its own nor runs parts alone.
ObjectResult select_in(const ObjectImage& image, const ObjectStart& start,
                       const std::vector<Hint>* hints, const ObjectParams& params, int threads,
                       ObjectObserver& observer, bool part_alone) {
  if (const char* why = validate(params)) return refused(why);
  const int32_t w = image.width, h = image.height;
  if (w < kMinSide || h < kMinSide)
    return refused(N_("The image is too small to select an object in"));
  const int32_t colour = image.channels - (image.has_alpha ? 1 : 0);
  if ((colour != 1 && colour != 3) ||
      image.pixels.size() != static_cast<size_t>(w) * h * image.channels)
    return refused(N_("The image data does not match its size"));
  const size_t n = static_cast<size_t>(w) * h;
  bool frame = start.frame;
  if (!frame &&
      (start.inside.width != w || start.inside.height != h || start.inside.values.size() != n))
    return refused(N_("The start does not match the image"));
  if (hints && hints->size() != n) return refused(N_("The hints do not match the image"));
  // Threads past the cores only wait on each other (a setting of twice the
  // cores makes a run twice as slow); the cores are those this process may
  // run on, which may be fewer than the machine has. Where they are not
  // known, as many as asked.
  const int cores = usable_cores();
  threads = std::max(threads, 1);
  if (cores > 0) threads = std::min(threads, cores);
  std::optional<PoolScope> workers;  // one set of threads for every pass of this run
  if (!part_alone) workers.emplace(threads);

  // The start's area and extent; object strokes count wherever they are,
  // so the working copy takes them in too.
  int64_t area = 0;
  StartBox box{w, h, -1, -1};
  if (!frame) {
    // One thread through the whole layer (a quarter of a second at 48 MP):
    // it looks for a cancel after every kPixelsPerLook pixels.
    const int32_t rows = rows_per_look(w);
    for (int32_t y = 0; y < h; ++y) {
      if (y > 0 && y % rows == 0 && observer.cancelled()) return cancelled();
      for (int32_t x = 0; x < w; ++x) {
        const size_t i = static_cast<size_t>(y) * w + x;
        const bool inside = start.inside.values[i] >= 128;
        area += inside;
        if (inside || (hints && (*hints)[i] == Hint::object)) {
          box.x0 = std::min(box.x0, x), box.x1 = std::max(box.x1, x);
          box.y0 = std::min(box.y0, y), box.y1 = std::max(box.y1, y);
        }
      }
    }
    if (area == 0)
      return refused(
          N_("No pixel of the drawable is even half inside the start: nothing to select from"));
    if (area < kMinStart) return refused(N_("The start is too small to hold an object"));
    if (area == static_cast<int64_t>(n)) frame = true;  // nothing outside it to learn from
  }
  if (frame) box = {0, 0, w - 1, h - 1};

  observer.stage(ObjectStage::features, 0.f);
  Work wk = make_working_copy(image, start, hints, params, box, frame, threads, &observer);
  if (wk.image.pixels.empty()) return cancelled();
  int64_t start_area = 0;
  for (uint8_t v : wk.start) start_area += v;
  // Specks or a thin ring that add up to many drawable pixels can average
  // away on the working copy: say so, not merely "too small". The frame
  // leaves too little inside its border strip only on a drawable a few
  // pixels across, and there was no start to blame.
  if (start_area < 9)
    return refused(
        frame ? N_("The image is too small to select an object in")
              : N_("The start is too thin or too scattered to hold an object at this size"));
  // A start that leaves fewer working pixels outside than a mixture has
  // parts (a pixel or two short of the whole layer, averaged away here)
  // says nothing about the ground either: the ground's first model would
  // have that few parts, and every refit keeps the parts it starts from,
  // however much ground it learns from later. The frame, as for the whole.
  if (!frame && static_cast<int64_t>(wk.size()) - start_area < GmmSettings{}.components) {
    frame = true;
    box = {0, 0, w - 1, h - 1};
    wk = make_working_copy(image, start, hints, params, box, frame, threads, &observer);
    if (wk.image.pixels.empty()) return cancelled();
    start_area = 0;
    for (uint8_t v : wk.start) start_area += v;
  }
  // Specks and pin-holes are measured by the part of the start nearest to
  // them, not by the whole nor by its largest part: a start of many parts
  // outlines many objects, and a small part's object is a speck beside a
  // large part, not beside the part drawn around it. A start of one part
  // measures them by itself, as before.
  // On a copy coarser than the drawable, parts drawn apart stay apart where
  // they share a working pixel.
  const std::vector<int32_t> cells =
      !frame && (wk.sx < 1 || wk.sy < 1) ? drawn_cells(start.inside, wk) : std::vector<int32_t>();
  const StartParts parts =
      cells.empty() ? start_parts(wk.start, wk.w, wk.h) : start_parts(cells, wk.w, wk.h);
  // The parts were read from the whole crop at full size.
  if (observer.cancelled()) return cancelled();
  Features all, fine;
  {
    const LabPlanes lab = lab_planes(wk.image, threads);
    all = measure_features(lab, 1.0f, true, threads);
    fine = measure_features(lab, 0.5f, false, threads);
    wk.colour = &fine;
  }
  if (!frame && parts.area.size() > 1) {
    wk.part_of = &parts.nearest;
    wk.parts = static_cast<int32_t>(parts.area.size());
  }
  if (observer.cancelled()) return cancelled();

  observer.stage(ObjectStage::contour, 0.f);
  std::vector<uint8_t> mask = wk.start;
  Models looks;
  if (!contour_stage({wk, all, params, parts}, observer, mask, looks)) return cancelled();
  // A part whose outline vanished (too small on the working copy for an
  // outline to hold, or only a speck left of it) goes to the cut as drawn,
  // as the whole start does when every outline vanishes: left out, it would
  // lie beyond the cut's reach of the others and its object be lost.
  restore_lost_parts(mask, wk.start, parts);

  observer.stage(ObjectStage::cut, 0.f);
  CutOutcome cut;
  if (!cut_stage({wk, all, fine, params}, observer, mask, looks, cut)) return cancelled();
  std::vector<uint8_t>& labels = cut.labels;
  int64_t cut_area = clean_mask(labels, wk.w, wk.h, parts, false);
  // Almost nothing stood out: keep the start, decided again nowhere at full
  // size (only hints still count). Its pixels the models would not call
  // object (all of them, on a featureless image) are no gap the cut bridged,
  // and cut again at full size they would undo the start and free the whole
  // crop; cut again only along its outline, models that tell nothing apart
  // leave the pair terms to pull it to the shortest line through the band,
  // a few working pixels inside (parts that narrow vanish).
  // What little the cut kept is still a part of min_part or more, as large
  // as any kept beside a larger one: a small object in a loose start (or in
  // the frame) stands out too, and the start in its place would select the
  // whole start. It goes on to full size, and only if nothing of it is left
  // there is the start kept after all.
  // A ring is measured by what its outline holds, its hole with it: a thin
  // ring round a large hole (found from the frame) is no speck or sliver.
  std::vector<uint8_t> outlined = labels;
  const bool little = clean_mask(outlined, wk.w, wk.h, parts, true) < start_area / 50;
  // A little that looks like the start around it is no object either: on
  // a plain wall or sky, mild noise or compression blocks leave a block or a
  // sliver along a faint edge, which would come back in place of the start.
  // Brushed hints are the user's word and keep what they made.
  const bool brushed = std::any_of(wk.hint.begin(), wk.hint.end(), [](int8_t v) { return v != 0; });
  const bool plain_little =
      little && cut_area > 0 && !brushed && !part_stands_out(fine, labels, wk.start);
  const bool kept_start = cut_area == 0 || plain_little;
  const std::vector<uint8_t> start_if_lost =
      little && !kept_start ? wk.start : std::vector<uint8_t>();
  if (kept_start) labels = wk.start;

  // Parts of a start of many parts on a copy coarser than the drawable that
  // run again on their own at full size (see below), each on a crop of its
  // own, in part order while the budget lasts: those the cut left empty, and
  // those where it kept only a few working pixels. An object that small is
  // mostly pixels it shares with its ground on this copy, so the looks
  // learned from it are as much ground as object, and at full size, where
  // the ground is grainier than its averaged copy, they keep ground around
  // the object (a 26 px coin came back with a crescent of ground as large
  // as itself). What little was kept there goes, so that such a part is
  // empty after the full-size pass, and its own run decides it instead.
  const bool many_parts = !frame && parts.area.size() > 1;
  const bool look_alone = many_parts && !part_alone && (wk.sx < 1 || wk.sy < 1);
  const std::vector<Rect> alone_crops =
      look_alone ? alone_crops_of(wk, parts, working_pad(params), w, h) : std::vector<Rect>();
  std::vector<uint8_t> reserved(look_alone ? parts.area.size() : 0, 0);
  double budget = kAloneBudget * working_pixels(params);
  // A part with brushed hints of its own keeps what the cut made of them; a
  // stroke elsewhere (on the ground between the boxes) changes nothing here.
  if (look_alone && !kept_start) {
    std::vector<int64_t> found(parts.area.size(), 0);
    for (size_t i = 0; i < wk.size(); ++i) found[parts.nearest[i]] += labels[i];
    for (size_t p = 0; p < found.size(); ++p) {
      const double pixels = static_cast<double>(alone_crops[p].width) * alone_crops[p].height;
      if (found[p] == 0 || found[p] >= kFewCells || pixels == 0 ||
          pixels > working_pixels(params) || pixels > budget ||
          (brushed && brushed_within(hints, alone_crops[p], w)))
        continue;
      reserved[p] = 1;
      budget -= pixels;
    }
    for (size_t i = 0; i < wk.size(); ++i)
      if (reserved[parts.nearest[i]]) labels[i] = 0;
  }

  // Back to drawable pixels, deciding again near the outline (unless kept).
  observer.stage(ObjectStage::full_size, 0.f);
  Plane doubt(wk.w, wk.h);
  if (!kept_start)
    for (size_t i = 0; i < wk.size(); ++i)
      doubt.v[i] = wk.bound[i] && !wk.hint[i] && labels[i] && cut.unary.v[i] < 0;
  // The full-size pass reads only the decision, the prior, the doubt and the
  // colour models: the working planes go first (the cut's graph went with
  // its stage), so that its tiles have the room to run side by side.
  cut.unary = Plane();
  // The bound the working cut held, which the full-size pass holds too.
  const Plane start_distance = std::move(wk.start_distance);
  const float reach = std::max(1.0f, params.reach * static_cast<float>(wk.sx));
  const float exact_reach = params.reach * static_cast<float>(wk.sx) < 1.0f ? params.reach : 0.f;
  // Which working pixels belong to which part, for the parts found empty at
  // the end (a start of one part has its own rules for that, below).
  const std::vector<uint8_t> start_cells = many_parts ? wk.start : std::vector<uint8_t>();
  release_working_planes(wk, all, fine);
  auto carried = [&](const std::vector<uint8_t>& decision, bool decide_again) {
    const FullSizeInput fi{image,
                           hints,
                           wk.crop,
                           wk.sx,
                           wk.sy,
                           decision,
                           cut.texture_ratio,
                           &doubt,
                           decide_again,
                           frame ? nullptr : &start.inside,
                           cut.colour_models.in,
                           cut.colour_models.out,
                           fine.gain,
                           params,
                           threads,
                           frame ? nullptr : &start_distance,
                           reach,
                           exact_reach,
                           &observer};
    return full_size_cut(fi);
  };
  const double px_area = 1.0 / (wk.sx * wk.sy);
  // Traced with its parts counted as the speck measure counts them, with
  // their diagonal neighbours: one pixel at a time, a line one pixel wide at
  // 45 degrees falls apart into specks.
  // Each ring is measured as working pixels are, by the largest start part
  // nearest to any of its points.
  const auto at = [](double v, double scale, int32_t last) {  // a working pixel's column or row
    return std::clamp(static_cast<int32_t>(std::floor(v * scale)), 0, last);
  };
  auto rings_of = [&](const ByteMask& full) {
    std::vector<Ring> rings = trace_mask(full, Diagonals::join_ties).rings;
    std::vector<double> min_part, min_hole;
    for (const Ring& r : rings) {
      int64_t by = 0;
      for (const Point& p : r.points) {
        const int32_t x = at(p.x - wk.crop.x, wk.sx, wk.w - 1);
        const int32_t y = at(p.y - wk.crop.y, wk.sy, wk.h - 1);
        by = std::max(by, parts.area_at(static_cast<size_t>(y) * wk.w + x));
      }
      min_part.push_back(std::max(9.0, static_cast<double>(by) / 500 * px_area));
      min_hole.push_back(std::max(9.0, static_cast<double>(by) / 2000 * px_area));
    }
    return without_specks(std::move(rings), min_part, min_hole, hints, w, h);
  };
  // A start of many parts kept whole on a coarse copy: nothing stood out
  // there, but each small part may hold what only full size shows. Each is
  // left empty here and looked at on its own below (or comes back as drawn).
  const bool parts_alone = look_alone && kept_start && !brushed;
  const ByteMask full =
      parts_alone ? ByteMask{w, h, std::vector<uint8_t>(n, 0)} : carried(labels, !kept_start);
  if (full.values.empty() || observer.cancelled()) return cancelled();
  observer.stage(ObjectStage::finish, 0.f);
  ObjectResult result;
  result.status = ObjectStatus::done;
  result.outline.rings = rings_of(full);
  if (result.outline.rings.empty() && !start_if_lost.empty() && !(look_alone && !brushed)) {
    const ByteMask lost = carried(start_if_lost, false);
    if (lost.values.empty()) return cancelled();
    result.outline.rings = rings_of(lost);
  }
  result.coverage = rasterise_outline(result.outline, w, h);
  // A part of a start of many parts with nothing in it at the end comes back
  // as drawn, as a start of one part does: nothing stood out in it, or what
  // did was too small to hold, and dropped it would be lost without a word.
  if (many_parts) {
    bool overlaid = false;  // a part's coverage laid over what was there
    const int32_t margin = static_cast<int32_t>(std::ceil(reach)) + 2;
    const std::vector<uint8_t> empty =
        empty_parts(result.coverage, start.inside, wk, parts, start_cells, margin);
    std::vector<uint8_t> as_drawn = empty;
    // On a copy coarser than the drawable, what an empty part held may have
    // been too small to show there: a part small enough to run at full size
    // on its own runs so, as if it were the whole start, and what that finds
    // (its object, or the part as drawn) is its answer. Up to a few working
    // copies' worth of pixels in all, so that a start of many such parts
    // costs a bounded time; the parts past that stay as drawn. The parts
    // chosen before the full-size pass have their share of it already.
    // So does a part found only where a larger part's object covers it (a
    // box drawn over a large disc's rim): the looks that decided it were
    // the larger part's, and what it held of its own may be missing. What
    // its own run finds within it, apart from the larger part's object, is
    // laid over the result; found nothing, it is left as it is.
    // The empty parts have the budget first.
    if (look_alone) {
      std::vector<uint8_t> small(empty.size(), 0);
      for (size_t p = 0; p < empty.size(); ++p) {
        const double pixels = static_cast<double>(alone_crops[p].width) * alone_crops[p].height;
        small[p] = !empty[p] && pixels > 0 && pixels <= working_pixels(params) &&
                   !(brushed && brushed_within(hints, alone_crops[p], w));
      }
      const std::vector<uint8_t> within =
          within_larger_parts(result.coverage, start.inside, wk, parts, start_cells, small);
      std::vector<uint8_t> picked(empty.size(), 0);
      for (const std::vector<uint8_t>* which : {&empty, &within})
        for (size_t p = 0; p < empty.size(); ++p) {
          const Rect& c = alone_crops[p];
          const double pixels = static_cast<double>(c.width) * c.height;
          if (!(*which)[p] || pixels == 0) continue;
          if (!reserved[p]) {
            if (pixels > working_pixels(params) || pixels > budget) continue;
            budget -= pixels;
          }
          picked[p] = 1;
        }
      std::vector<size_t> chosen;
      for (size_t p = 0; p < picked.size(); ++p)
        if (picked[p]) chosen.push_back(p);
      // Each part on one thread, the parts side by side; merged in order.
      // The bar moves on by the parts' pixels, up to kPartsDone.
      std::vector<ObjectResult> alone(chosen.size());
      std::vector<int64_t> weights;
      for (size_t p : chosen)
        weights.push_back(static_cast<int64_t>(alone_crops[p].width) * alone_crops[p].height);
      const auto run_part = [&](int item, ObjectObserver& watch) {
        const size_t p = chosen[item];
        alone[item] = run_alone(image, start.inside, hints, params, watch, wk, parts,
                                static_cast<int32_t>(p), alone_crops[p]);
      };
      const bool ran = run_side_by_side(threads, weights, observer, ObjectStage::finish, 0.f,
                                        kPartsDone, run_part);
      if (!ran) return cancelled();
      for (size_t item = 0; item < chosen.size(); ++item) {
        const size_t p = chosen[item];
        const Rect& c = alone_crops[p];
        ObjectResult& a = alone[item];
        if (a.status != ObjectStatus::done || a.outline.rings.empty()) continue;
        if (within[p]) {  // only what it found apart from the larger part's object
          const ByteMask own = drawn_part(start.inside, wk, parts, static_cast<int32_t>(p), c);
          a.outline.rings =
              trace_mask(apart_from(a.coverage, own, result.coverage, c), Diagonals::join_ties)
                  .rings;
          if (a.outline.rings.empty()) continue;
          a.coverage = rasterise_outline(a.outline, c.width, c.height);
        }
        as_drawn[p] = 0;
        overlaid = paste_max(result.coverage, a.coverage, c) || overlaid;
        for (Ring& r : a.outline.rings) {
          for (Point& q : r.points) q.x += c.x, q.y += c.y;
          result.outline.rings.push_back(std::move(r));
        }
      }
    }
    if (std::any_of(as_drawn.begin(), as_drawn.end(), [](uint8_t e) { return e != 0; })) {
      ObjectOutline drawn;
      drawn.rings =
          rings_of(drawn_parts(start.inside, hints, wk, parts, start_cells, as_drawn, margin));
      overlaid =
          paste_max(result.coverage, rasterise_outline(drawn, w, h), {0, 0, w, h}) || overlaid;
      for (Ring& r : drawn.rings) result.outline.rings.push_back(std::move(r));
    }
    // A part's own run reaches as far from it as the run's own result does
    // from the others, so the two can cover the same pixels (a line from a
    // coin to a disc beside it, found only at full size): their rings side
    // by side would select a hole there as a kept path and cross each other
    // in the preview. Traced again as one outline, they select what the
    // coverage does.
    if (overlaid) {
      result.outline.rings = trace_mask(result.coverage, Diagonals::join_ties).rings;
      result.coverage = rasterise_outline(result.outline, w, h);
    }
  }
  observer.contour(result.outline);
  observer.stage(ObjectStage::finish, 1.f);
  return result;
}

ObjectResult select_object_region(const ObjectImage& image, const ObjectStart& start,
                                  const std::vector<Hint>* hints, const ObjectParams& params,
                                  int threads, ObjectObserver& observer) {
  return select_in(image, start, hints, params, threads, observer, false);
}

ObjectResult select_object_region(const ObjectImage& image, const ObjectStart& start,
                                  const std::vector<Hint>* hints, const ObjectParams& params,
                                  int threads) {
  ObjectObserver quiet;
  return select_object_region(image, start, hints, params, threads, quiet);
}

}  // namespace vilo::object
