#pragma once
// Region-driven object select: from a rough start around an object, find the
// object's outline by what its inside looks like, not only by its edges.
//
// In words a GIMP user can read: you draw a loose outline around a thing (or
// use the whole image as a frame). The engine learns what the inside of the
// outline looks like (colours, and how grainy or smooth it is) and what the
// surroundings look like, then pulls the outline in until it wraps the part
// that looks like the inside, learning again as it goes. A last pass settles
// the outline on the strongest colour edges near it, so gaps between legs
// and thin wedges open up, and looks once more at full resolution so the
// edge is exact. The object never grows more than "reach" pixels past the
// outline you drew. Brush hints (object / background) override what it
// learned wherever you painted them.
//
// Conventions shared by every function here: images and masks are row-major;
// pixel (i, j) covers [i, i+1) x [j, j+1), so its centre is (i+0.5, j+0.5).
// Ring orientation: walking along an outer ring, the inside is on the left as
// seen on screen (x right, y down), i.e. outer rings run counter-clockwise on
// screen and holes clockwise; the shoelace sum over (x, y) as given is
// negative for outer rings and positive for holes (ring_area() returns it).

#include <cstdint>
#include <vector>

namespace vilo::object {

// The drawable as the engine sees it, interleaved, values 0..1 as stored
// (sRGB-encoded); any other value is read as stored_value() below says.
struct ObjectImage {
  int32_t width = 0, height = 0;
  int32_t channels = 0;  // 1 grey, 3 RGB; +1 when has_alpha (alpha last)
  bool has_alpha = false;
  std::vector<float> pixels;  // width * height * channels values
};

// A stored value as the engine reads it: a float layer may hold NaN,
// infinities and values past 0 and 1; NaN counts as 0, the others as the
// nearer end. Comparisons with NaN are false, so it falls through to 0.
inline float stored_value(float v) { return v > 0.f ? (v < 1.f ? v : 1.f) : 0.f; }

struct ByteMask {
  int32_t width = 0, height = 0;
  std::vector<uint8_t> values;  // row-major, 0..255
};

// Per-pixel brush hints (width * height entries).
enum class Hint : uint8_t { none = 0, object = 1, background = 2 };

// The few knobs, each documented by what it does to the result. The defaults
// are the best found on photos.
struct ObjectParams {
  // 0..1. Higher: a smoother, shorter outline that bridges small notches and
  // ignores faint edges; lower: an outline that follows every wiggle.
  float smoothness = 0.5f;
  // 0..256 pixels. How far past the start the object may extend. 0 keeps the
  // result inside the start; raise it when the start cuts through the object.
  float reach = 3.0f;
  // 0..1. Higher: works on a finer copy of the image and tries longer (keeps
  // thinner parts, costs time); lower: faster, coarser.
  float effort = 0.5f;
  // 0..1. How much the final outline is pulled onto colour edges versus
  // decided by the learned look alone. Higher snaps to edges harder.
  float edge_pull = 0.5f;
};

// Null when every knob is finite and in range, else an untranslated message id
// naming the first bad one.
const char* validate(const ObjectParams& params);

// The start as coverage (>= 128 is inside). frame: the start is the whole
// drawable's frame (inside is ignored): the object is whatever stands out from
// a strip along the border.
struct ObjectStart {
  ByteMask inside;
  bool frame = false;
};

struct Point {
  double x = 0, y = 0;
};
struct Ring {
  std::vector<Point> points;  // closed: the last point joins the first
};
struct ObjectOutline {
  std::vector<Ring> rings;  // outer rings and holes, see the orientation above
};

enum class ObjectStage : uint8_t {
  features,   // colour and texture measures on the working copy
  contour,    // the outline moving by the learned look
  cut,        // the pairwise pass settling onto edges
  full_size,  // the full-resolution pass near the outline
  finish,     // tracing and the antialiased selection
};

// Called from the engine's thread. A live preview copies what it needs under
// its own mutex; the outline passed to contour() is in drawable pixels and is
// valid only during the call.
class ObjectObserver {
 public:
  virtual ~ObjectObserver() = default;
  // Polled often; true stops the run with ObjectStatus::cancelled.
  virtual bool cancelled() { return false; }
  // A stage begins (fraction 0) or advances (fraction in 0..1).
  virtual void stage(ObjectStage, float /*fraction*/) {}
  virtual void contour(const ObjectOutline&) {}
};

enum class ObjectStatus : uint8_t {
  done,
  refused,  // bad input: empty start, tiny image, bad params, bad hints
  cancelled,
};

struct ObjectResult {
  ObjectStatus status = ObjectStatus::refused;
  const char* reason = nullptr;  // untranslated message id when refused
  ObjectOutline outline;         // drawable pixels
  ByteMask coverage;             // antialiased selection, drawable size
};

// hints: null, or width * height entries. threads >= 1 (values below count as
// 1); the result does not depend on it.
ObjectResult select_object_region(const ObjectImage& image, const ObjectStart& start,
                                  const std::vector<Hint>* hints, const ObjectParams& params,
                                  int threads, ObjectObserver& observer);

// As above with a no-op observer.
ObjectResult select_object_region(const ObjectImage& image, const ObjectStart& start,
                                  const std::vector<Hint>* hints, const ObjectParams& params,
                                  int threads);

}  // namespace vilo::object
