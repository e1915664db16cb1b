#include "core/procedures/object_progress_steps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using vilo::object::ObjectStage;

namespace {

// What a host's bar was told, one entry per call.
struct RecordingBar final : ObjectProgressBar {
  std::vector<std::string> calls;
  void start(const char* title) override { calls.push_back(std::string("start ") + title); }
  void retitle(const char* title) override { calls.push_back(std::string("retitle ") + title); }
  void update(double fraction) override { calls.push_back("update " + std::to_string(fraction)); }
};

ObjectProgress polled(std::vector<ObjectStage> begun, float fraction) {
  ObjectProgress p;
  p.stage = begun.back();
  p.fraction = fraction;
  p.started = true;
  p.begun = std::move(begun);
  return p;
}

std::string update(double fraction) { return "update " + std::to_string(fraction); }

}  // namespace

TEST(ObjectProgressSteps, EachStageStartsItsBarAgainFromWhereItIs) {
  // Polled now and then: a stage that got far before the next began must
  // not hold the next one's bar back until it passes that point.
  RecordingBar bar;
  ObjectProgressSteps steps(bar);
  const std::vector<ObjectStage> first = {ObjectStage::features, ObjectStage::contour};
  std::vector<ObjectStage> both = first;
  both.push_back(ObjectStage::cut);
  steps.show(polled(first, 0.93f));
  steps.show(polled(first, 0.97f));  // the same tenth: no round trip
  steps.show(polled(both, 0.0f));
  steps.show(polled(both, 0.25f));
  const std::vector<std::string> expected = {"start Learning the object's look",
                                             "retitle Moving the outline",
                                             update(0.9f),
                                             "retitle Settling on edges",
                                             update(0),
                                             update(0.2f)};
  EXPECT_EQ(bar.calls, expected);
}
