#pragma once
// What one run changes in the image, undone on every way out. The guard
// opens the undo group (at once, or when the run first changes the image);
// whatever leaves the run (a return or an exception on its way to the error
// boundary) passes its destructor, which removes every item the run added
// and did not keep, deletes the items it held outside the image, and closes
// the group. A failed run therefore leaves the user's layer stack and paths
// as they were.

#include <libgimp/gimp.h>

#include <vector>

class ImageRunGuard {
 public:
  // With `group_now` false no undo group is opened until open_undo_group():
  // a run that ends before it changes anything leaves not even an empty
  // undo step (the host marks the image dirty for any group).
  explicit ImageRunGuard(gint32 image, bool group_now = true);
  ~ImageRunGuard();
  ImageRunGuard(const ImageRunGuard&) = delete;
  ImageRunGuard& operator=(const ImageRunGuard&) = delete;

  // Opens the undo group unless it is open already.
  void open_undo_group();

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
  bool group_open_ = false;
  std::vector<gint32> added_;
  std::vector<gint32> held_;
};

// The undo stack frozen while a run tries something it takes back (a path it
// removes again, a selection it puts back): what comes and goes leaves no
// undo step behind. The host still counts it as a change, so a clean image
// is made clean again as soon as it is taken back: a run that fails
// afterwards leaves nothing to save either; an image already dirty stays so.
class UndoFrozen {
 public:
  explicit UndoFrozen(gint32 image);
  ~UndoFrozen();
  UndoFrozen(const UndoFrozen&) = delete;
  UndoFrozen& operator=(const UndoFrozen&) = delete;

 private:
  gint32 image_;
  bool was_clean_;
};
