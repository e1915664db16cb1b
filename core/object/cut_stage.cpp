#include "core/object/cut_stage.h"

#include <algorithm>

#include "core/object/pairwise_cut.h"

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
  const bool empty = std::none_of(mask.begin(), mask.end(), [](uint8_t v) { return v != 0; });
  std::vector<uint8_t>& labels = out.labels;
  labels = empty ? wk.start : mask;
  Models& colour_models = out.colour_models;
  for (int round = 0; round < kMaxCutRounds; ++round) {
    const Distances dl = distances(wk, labels);
    looks = learn(wk, in.features, labels, dl, looks.in.empty() ? nullptr : &looks);
    colour_models = learn(wk, in.colour, labels, dl, round ? &colour_models : nullptr);
    // Held outside in this round: beyond the reach of the last decision.
    std::vector<uint8_t> outside(wk.size(), 0);
    std::vector<uint8_t> open(wk.size(), 0);
    for (size_t i = 0; i < wk.size(); ++i) {
      outside[i] = dl.out.v[i] > kCutReach;
      open[i] = (held[i] == 0 && !outside[i]) ||
                dl.out.v[i] <= kCutReach + 4;  // the full-size band reads these
    }
    out.texture_ratio = likelihood(wk, in.features, looks, &open, &labels);
    const Plane& lc = out.texture_ratio;
    const Plane lf = likelihood(wk, in.colour, colour_models, &open, &labels);
    // Colour decides; colour and texture together tip the balance by at most
    // kTextureVote either way (texture blurs across edges, so it may not
    // decide alone).
    out.unary = Plane(wk.w, wk.h);
    for (size_t i = 0; i < wk.size(); ++i)
      out.unary.v[i] = std::clamp(lf.v[i] + 0.5f * std::clamp(lc.v[i], -kTextureVote, kTextureVote),
                                  -kClip, kClip);
    std::vector<uint8_t> cut = pairwise.cut(out.unary, outside);
    const bool settled = round + 1 >= kMinCutRounds && mask_iou(labels, cut) > kCutSettled;
    labels = std::move(cut);
    if (observer.cancelled()) return false;
    observer.stage(
        ObjectStage::cut,
        settled ? 1.f : static_cast<float>(round + 1) / static_cast<float>(kMaxCutRounds));
    if (settled) break;
  }
  return true;
}

}  // namespace vilo::object
