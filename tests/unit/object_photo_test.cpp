// The engine on real textures and a real photo: a horse silhouette as a
// darkened copy of grass or brick on the same texture, from a grown and a
// loose elliptic start; two coins of the coins photo, each from a rough
// ellipse.
#include <gtest/gtest.h>

#include <string>

#include "bench/object_pnm.h"
#include "core/object/object_select.h"
#include "core/object/plane.h"
#include "object_scenes.h"

namespace {

using namespace vilo::object;

// A failed read is recorded with EXPECT_TRUE, since gtest's ASSERT macros return without a value
// and cannot be used in a function that returns a mask.
ByteMask load(const std::string& name) {
  object_pnm::Pnm p;
  EXPECT_TRUE(object_pnm::read_pnm(std::string(OBJECT_FIXTURES) + "/" + name, p)) << name;
  return object_pnm::to_mask(p);
}

ObjectImage load_image(const std::string& name) {
  object_pnm::Pnm p;
  EXPECT_TRUE(object_pnm::read_pnm(std::string(OBJECT_FIXTURES) + "/" + name, p)) << name;
  return object_pnm::to_image(p);
}

// Tests for equality, not a threshold, so a picture holding several labels splits into one mask
// per label. The result is 255 or 0 and so fits the 128 cut the other helpers use.
ByteMask only(const ByteMask& labels, uint8_t value) {
  ByteMask m = labels;
  for (uint8_t& v : m.values) v = v == value ? 255 : 0;
  return m;
}

// Dilates by Euclidean distance to the nearest inside pixel. Inside pixels have distance 0 and
// stay; with `by` 12, a pixel 12 columns from the shape joins and one 13 away does not.
ByteMask grown(const ByteMask& truth, float by) {
  std::vector<uint8_t> in(truth.values.size());
  for (size_t i = 0; i < in.size(); ++i) in[i] = truth.values[i] >= 128;
  const Plane d = distance_to(in, truth.width, truth.height, 1, 2);
  ByteMask m = truth;
  for (size_t i = 0; i < in.size(); ++i) m.values[i] = d.v[i] <= by ? 255 : 0;
  return m;
}

// The ellipse through the truth's bounding box, widened by `loose`.
ByteMask loose_ellipse(const ByteMask& truth, double loose_x, double loose_y) {
  // The bounds start reversed so that the first inside pixel sets all four. The truth needs at
  // least one such pixel, or n stays 0 and the centre below is 0/0.
  int x0 = truth.width, y0 = truth.height, x1 = 0, y1 = 0;
  double sx = 0, sy = 0, n = 0;
  for (int y = 0; y < truth.height; ++y)
    for (int x = 0; x < truth.width; ++x)
      if (truth.values[static_cast<size_t>(y) * truth.width + x] >= 128) {
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
        // Sums pixel centres, the same convention ellipse_start tests against.
        sx += x + 0.5, sy += y + 0.5, n += 1;
      }
  // The centre is the mean of the inside pixels, not the middle of the box, so a lopsided shape
  // shifts the ellipse. Columns 10 to 30 with loose_x 1.35 give a radius of 10 * 1.35 = 13.5.
  return object_scenes::ellipse_start(truth.width, truth.height, sx / n, sy / n,
                                      (x1 - x0) / 2.0 * loose_x, (y1 - y0) / 2.0 * loose_y);
}

TEST(SelectObjectOnPhotos, FindsTheHorseOnItsOwnTexture) {
  const ByteMask truth = load("horse_truth.pgm");
  struct Case {
    int line;
    const char* image;
    ByteMask start;
    double min_iou;
  };
  const std::vector<Case> cases = {
      {__LINE__, "horse_grass.pgm", grown(truth, 12), 0.93},
      {__LINE__, "horse_grass.pgm", loose_ellipse(truth, 1.35, 1.35), 0.93},
      {__LINE__, "horse_brick.pgm", grown(truth, 12), 0.93},
      {__LINE__, "horse_brick.pgm", loose_ellipse(truth, 1.35, 1.35), 0.93},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const ObjectResult r =
        select_object_region(load_image(c.image), {c.start, false}, nullptr, {}, 4);
    // Ends the whole test, so later cases do not run; a low score below fails only its own case.
    ASSERT_EQ(r.status, ObjectStatus::done);
    const double score = object_scenes::iou(r.coverage, truth);
    std::printf("%-18s IoU %.4f (start %.4f)\n", c.image, score,
                object_scenes::iou(c.start, truth));
    EXPECT_GE(score, c.min_iou);
  }
}

TEST(SelectObjectOnPhotos, FindsTwoCoinsOfTheCoinsPhoto) {
  const ObjectImage coins = load_image("coins.pgm");
  const ByteMask labels = load("coins_two_truth.pgm");
  // The grey values that mark the two coins in the label picture.
  for (uint8_t which : {255, 128}) {
    SCOPED_TRACE(which);
    const ByteMask truth = only(labels, which);
    const ByteMask start = loose_ellipse(truth, 1.3, 1.4);
    const ObjectResult r = select_object_region(coins, {start, false}, nullptr, {}, 4);
    ASSERT_EQ(r.status, ObjectStatus::done);
    const double score = object_scenes::iou(r.coverage, truth);
    std::printf("coin %3d           IoU %.4f (start %.4f)\n", which, score,
                object_scenes::iou(start, truth));
    EXPECT_GE(score, 0.95);
  }
}

}  // namespace
