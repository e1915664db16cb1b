#include "core/object/cut_stage.h"

#include <algorithm>

#include "core/object/enclosed_ground.h"
#include "core/object/pairwise_cut.h"
#include "core/object/regions.h"

namespace vilo::object {
namespace {

// Cut, re-learn from the cut, cut again... until a round changes the
// decision by less than kCutSettled (IoU with the round before), after at
// least kMinCutRounds and at most kMaxCutRounds rounds. A loose start leaves
// models that still improve for many rounds; a tight one settles in two or
// three, so the cap costs nothing there.
constexpr int kMinCutRounds = 2;
constexpr int kMaxCutRounds = 12;
constexpr double kCutSettled = 0.995;
constexpr float kCutReach = 12.f;  // the cut may add up to this many working pixels outside
constexpr float kTextureVote = 4.f;
// The share of the decision below which its enclosed pieces leaning to the
// ground are not tested as holes (1 in kHoleShare). Left out of what the
// inside learns from, any piece that only the object has (a collar's shaded
// lining, the back of a dark head of hair, a fender's shadowed curve) stops
// looking like the inside, so the test opens it whether it is a hole or
// not. A hole learned shut taught the inside a large share of its look (a
// ring's or a hollow square's hole is a quarter of what they enclose or
// more, the ground between a tripod's legs a sixth).
constexpr int64_t kHoleShare = 10;
static_assert(kClip <= PairwiseCut::kMaxUnary, "the cut takes the clipped ratios as they are");

}  // namespace

bool cut_stage(const CutStageInput& in, ObjectObserver& observer, const std::vector<uint8_t>& mask,
               Models& looks, CutOutcome& out) {
  const Work& wk = in.wk;
  CutInput ci{wk.w, wk.h, wk.threads, in.params};
  // Held for every round: outside the bound and brushed pixels.
  std::vector<uint8_t> held(wk.size(), 0);
  for (size_t i = 0; i < wk.size(); ++i)
    held[i] = !wk.bound[i] || wk.hint[i] < 0 ? 2 : wk.hint[i] > 0 ? 1 : 0;
  PairwiseCut pairwise(ci, in.colour, held);
  // The cut of one round from its looks (`r_looks` and r.colour_models),
  // free within reach of the decision `reach` (`dl` its distances); leaves
  // its terms and cut in r. With `near`, the terms are read from the looks only there, and are
  // `base`'s (a round cut from the same decision) elsewhere.
  auto cut_with = [&](const std::vector<uint8_t>& reach, const Distances& dl, const Models& r_looks,
                      CutOutcome& r, const std::vector<uint8_t>* near = nullptr,
                      const CutOutcome* base = nullptr) {
    // Held outside in this round: beyond the reach of the last decision.
    std::vector<uint8_t> outside(wk.size(), 0);
    std::vector<uint8_t> open(wk.size(), 0);
    for (size_t i = 0; i < wk.size(); ++i) {
      outside[i] = dl.out.v[i] > kCutReach;
      open[i] = (held[i] == 0 && !outside[i]) ||
                dl.out.v[i] <= kCutReach + 4;  // the full-size band reads these
      if (near && !(*near)[i]) open[i] = 0;
    }
    r.texture_ratio = likelihood(wk, in.features, r_looks, &open, &reach);
    const Plane& lc = r.texture_ratio;
    const Plane lf = likelihood(wk, in.colour, r.colour_models, &open, &reach);
    // Colour decides; colour and texture together tip the balance by at most
    // kTextureVote either way (texture blurs across edges, so it may not
    // decide alone).
    r.unary = Plane(wk.w, wk.h);
    for (size_t i = 0; i < wk.size(); ++i)
      r.unary.v[i] = std::clamp(lf.v[i] + 0.5f * std::clamp(lc.v[i], -kTextureVote, kTextureVote),
                                -kClip, kClip);
    if (near)
      for (size_t i = 0; i < wk.size(); ++i)
        if (!(*near)[i])
          r.unary.v[i] = base->unary.v[i], r.texture_ratio.v[i] = base->texture_ratio.v[i];
    r.labels = pairwise.cut(r.unary, outside, observer);
    return !r.labels.empty();  // empty: cancelled
  };
  const bool empty = std::none_of(mask.begin(), mask.end(), [](uint8_t v) { return v != 0; });
  out.labels = empty ? wk.start : mask;
  // What the last round learned from, and the looks it was seeded with.
  std::vector<uint8_t> last_from;
  Distances last_dl;
  Models last_looks, last_colour;
  bool warm_looks = false, warm_colour = false;
  // Rounds from out.labels until one hardly changes the decision, the first
  // with the colour looks learned afresh; `report` tells the observer how
  // far they got (rounds after it heard the stage end, below, tell it
  // nothing more). False when cancelled.
  auto settle = [&](bool report) {
    for (int r = 0; r < kMaxCutRounds; ++r) {
      last_from = out.labels;
      warm_looks = !looks.in.empty(), warm_colour = r > 0;
      last_looks = looks, last_colour = out.colour_models;
      CutOutcome next;
      last_dl = distances(wk, last_from);
      const Distances& dl = last_dl;
      looks = learn(wk, in.features, last_from, dl, warm_looks ? &last_looks : nullptr);
      next.colour_models =
          learn(wk, in.colour, last_from, dl, warm_colour ? &last_colour : nullptr);
      if (observer.cancelled()) return false;
      if (!cut_with(last_from, dl, looks, next)) return false;
      const bool settled =
          r + 1 >= kMinCutRounds && mask_iou(out.labels, next.labels) > kCutSettled;
      out = std::move(next);
      if (observer.cancelled()) return false;
      if (report)
        observer.stage(
            ObjectStage::cut,
            settled ? 1.f : static_cast<float>(r + 1) / static_cast<float>(kMaxCutRounds));
      if (settled) break;
    }
    return true;
  };
  if (!settle(true)) return false;
  // A hole learned shut: the contour stage fills every hole, so every round
  // learned the inside from the ground of a ring's hole (or a hollow
  // frame's), which then reads as neither side, and the pair terms keep it.
  // Pieces the object encloses whose own terms lean to the ground are left
  // out of what the last round learned the inside from, and that round is
  // cut again, from the same decision and seeds and with the same outside,
  // so that only their own part in the inside differs. Where most of them
  // then open, they were object only because they taught the inside so:
  // that round stands, and the rounds go on from it. Pieces that look like
  // the ground no more than the rest of the object does (a coin's dark
  // relief, a patch of a horse) are a small share of what the inside learns
  // from: they stay shut, and nothing changes.
  int64_t area = 0;
  for (uint8_t v : out.labels) area += v;
  const std::vector<uint8_t> pieces =
      enclosed_ground(out.labels, out.unary, wk.hint, wk.w, wk.h, least_hole(area));
  int64_t piece_area = 0;
  std::vector<uint8_t> without = last_from;
  for (size_t i = 0; i < wk.size(); ++i)
    if (pieces[i]) ++piece_area, without[i] = 0;
  if (piece_area == 0 || piece_area * kHoleShare < area) return true;
  // The inside learned again without them; the outside as it was.
  CutOutcome test;
  const Distances dw = distances(wk, without);
  Models test_looks = learn(wk, in.features, without, dw, warm_looks ? &last_looks : nullptr, true);
  test.colour_models =
      learn(wk, in.colour, without, dw, warm_colour ? &last_colour : nullptr, true);
  test_looks.out = looks.out;
  test.colour_models.out = out.colour_models.out;
  // Their terms read again within the cut's reach of them; the rest of
  // the copy keeps the last round's, so the flow changes only there.
  const Plane to_pieces = distance_to(pieces, wk.w, wk.h, 1, wk.threads);
  std::vector<uint8_t> near(wk.size(), 0);
  for (size_t i = 0; i < wk.size(); ++i) near[i] = to_pieces.v[i] <= kCutReach;
  if (!cut_with(last_from, last_dl, test_looks, test, &near, &out) || observer.cancelled())
    return false;
  int64_t opened = 0;
  for (size_t i = 0; i < wk.size(); ++i) opened += pieces[i] && !test.labels[i];
  if (2 * opened > piece_area) {
    out = test;
    looks = test_looks;
    // Settled again from there, as the stage began: the colour looks
    // learned afresh (a refit keeps the parts it starts from, and the
    // inside's were partly the hole's), the outside learning the hole.
    if (!settle(false)) return false;
    // Rounds that end with nothing but specks (as the start measures them)
    // stood on no look of the object: walls a working pixel or two wide
    // leave no pixel deep enough inside them to learn from. The round that
    // opened the hole stands.
    int64_t start_area = 0;
    for (uint8_t v : wk.start) start_area += v;
    std::vector<uint8_t> kept = out.labels;
    if (clean_mask(kept, wk.w, wk.h, least_part(start_area), 0) == 0) {
      out = std::move(test);
      looks = std::move(test_looks);
    }
  }
  return true;
}

}  // namespace vilo::object
