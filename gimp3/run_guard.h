#pragma once
// What one run changes in the image, undone on every way out. The guard
// opens the undo group (at once, or when the run first changes the image);
// whatever leaves the run (a return or an exception on its way to the error
// boundary) passes its destructor, which removes every path the run added
// and did not keep, deletes the items it held outside the image, and closes
// the group.

#include <libgimp/gimp.h>

#include <vector>

class ImageRunGuard {
 public:
  // With `group_now` false no undo group is opened until open_undo_group():
  // a run that ends before it changes anything leaves not even an empty
  // undo step.
  explicit ImageRunGuard(GimpImage* image, bool group_now = true);
  ~ImageRunGuard();
  ImageRunGuard(const ImageRunGuard&) = delete;
  ImageRunGuard& operator=(const ImageRunGuard&) = delete;

  // Opens the undo group unless it is open already.
  void open_undo_group();

  // A path the run put into the image, to be removed at the end unless
  // released first.
  void added(GimpPath* path);
  // An item the run made outside the image (a copy of the selection or of a
  // path), to be deleted at the end.
  void held(GimpChannel* channel);
  void held(GimpPath* path);
  // The run removed the path itself, or keeps it as its result.
  void release(GimpPath* path);

 private:
  GimpImage* image_;
  bool group_open_ = false;
  std::vector<GimpPath*> added_;
  std::vector<GimpItem*> held_;
};

// The undo stack frozen while a run tries something it takes back (a path it
// removes again, a selection it puts back): what comes and goes leaves no
// undo step behind. GIMP still counts it as a change, so a clean image is
// made clean again as soon as it is taken back: a run that fails, or that
// the user cancels later on (GIMP ends the plug-in there and then), leaves
// nothing to save either.
class UndoFrozen {
 public:
  explicit UndoFrozen(GimpImage* image);
  ~UndoFrozen();
  UndoFrozen(const UndoFrozen&) = delete;
  UndoFrozen& operator=(const UndoFrozen&) = delete;

 private:
  GimpImage* image_;
  bool was_clean_;
};
