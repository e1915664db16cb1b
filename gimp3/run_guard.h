#pragma once
// What one run changes in the image, undone on every way out. The guard
// opens the undo group; whatever leaves the run (a return or an exception on
// its way to the error boundary) passes its destructor, which removes every
// path the run added and did not keep, deletes the items it held outside the
// image, and closes the group.

#include <libgimp/gimp.h>

#include <vector>

class ImageRunGuard {
 public:
  explicit ImageRunGuard(GimpImage* image);
  ~ImageRunGuard();
  ImageRunGuard(const ImageRunGuard&) = delete;
  ImageRunGuard& operator=(const ImageRunGuard&) = delete;

  // A path the run put into the image, to be removed at the end unless
  // released first.
  void added(GimpPath* path);
  // An item the run made outside the image (a copy of the selection), to be
  // deleted at the end.
  void held(GimpChannel* channel);
  // The run removed the path itself, or keeps it as its result.
  void release(GimpPath* path);

 private:
  GimpImage* image_;
  std::vector<GimpPath*> added_;
  std::vector<GimpChannel*> held_;
};
