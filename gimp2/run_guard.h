#pragma once
// What one run changes in the image, undone on every way out. The guard
// opens the undo group; whatever leaves the run (a return or an exception
// on its way to the error boundary) passes its destructor, which removes
// every item the run added and did not keep, deletes the items it held
// outside the image, and closes the group. A failed run therefore leaves
// the user's layer stack and paths as they were.

#include <libgimp/gimp.h>

#include <vector>

class ImageRunGuard {
 public:
  explicit ImageRunGuard(gint32 image);
  ~ImageRunGuard();
  ImageRunGuard(const ImageRunGuard&) = delete;
  ImageRunGuard& operator=(const ImageRunGuard&) = delete;

  // A layer, channel or path the run put into the image, to be removed at
  // the end unless released first.
  void added(gint32 item);
  // An item the run made outside the image (a copy of the selection), to be
  // deleted at the end.
  void held(gint32 item);
  // The run removed the item itself, or keeps it as its result.
  void release(gint32 item);

 private:
  gint32 image_;
  std::vector<gint32> added_;
  std::vector<gint32> held_;
};
