#pragma once
// The object procedure's settings: the record the host stores between calls
// under OBJECT_DATA_KEY, its argument table, its checks and its mapping onto
// the engine's knobs. Host-neutral, so every host registers, stores and
// checks the same way.
//
// The record is a stored format: the host keeps it as an opaque block of
// bytes and hands the same bytes back on a later call. A block of another
// size or version is ignored (the defaults stay); a block of the right size
// and version whose values are absurd is refused, never used.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "core/object/object_select.h"
#include "core/translatable.h"

constexpr const char* PROCEDURE_OBJECT = "vilo-plug-in-object";
constexpr const char* OBJECT_DATA_KEY = "vilo-object";
constexpr uint32_t OBJECT_RECORD_VERSION = 1;

struct ObjectSettings {
  uint32_t version;   // OBJECT_RECORD_VERSION
  int32_t keep_path;  // 1: the result is also kept as a path; 0: selection only
  double smoothness;  // see OBJECT_ARGUMENTS for what each knob does
  double reach;
  double effort;
  double edge_pull;
};

constexpr std::size_t OBJECT_RECORD_SIZE = 40;
static_assert(sizeof(ObjectSettings) == OBJECT_RECORD_SIZE, "stored record is 40 bytes");
static_assert(offsetof(ObjectSettings, version) == 0);
static_assert(offsetof(ObjectSettings, keep_path) == 4);
static_assert(offsetof(ObjectSettings, smoothness) == 8);
static_assert(offsetof(ObjectSettings, reach) == 16);
static_assert(offsetof(ObjectSettings, effort) == 24);
static_assert(offsetof(ObjectSettings, edge_pull) == 32);

enum class ObjectArgumentKind { int32, real, image, drawable, channel };

// One argument as scripts see it: name (with '-'), what it does, and for the
// settings their range and default.
struct ObjectArgumentSpec {
  ObjectArgumentKind kind;
  const char* name;
  const char* description;
  double minimum = 0;
  double maximum = 0;
  double fallback = 0;  // the default
};

constexpr int OBJECT_ARGUMENT_COUNT = 9;
// Positions of the arguments in a call.
enum ObjectArgument : int {
  OBJECT_ARG_RUN_MODE = 0,
  OBJECT_ARG_IMAGE = 1,
  OBJECT_ARG_DRAWABLE = 2,
  OBJECT_ARG_SMOOTHNESS = 3,
  OBJECT_ARG_REACH = 4,
  OBJECT_ARG_EFFORT = 5,
  OBJECT_ARG_EDGE_PULL = 6,
  OBJECT_ARG_HINTS = 7,
  OBJECT_ARG_KEEP_PATH = 8,
};

// The defaults are the ones found best on photographs.
constexpr std::array<ObjectArgumentSpec, OBJECT_ARGUMENT_COUNT> OBJECT_ARGUMENTS = {{
    {ObjectArgumentKind::int32, "run-mode",
     "The run mode { RUN-INTERACTIVE (0), "
     "RUN-NONINTERACTIVE (1), RUN-WITH-LAST-VALS (2) }"},
    {ObjectArgumentKind::image, "image", "Input image"},
    {ObjectArgumentKind::drawable, "drawable", "The layer whose pixels are looked at"},
    {ObjectArgumentKind::real, "smoothness",
     N_("0..1: higher gives a smoother, shorter outline that bridges small notches and ignores "
        "faint edges; lower follows every wiggle"),
     0.0, 1.0, 0.5},
    {ObjectArgumentKind::real, "reach",
     N_("0..256 pixels: how far past the start outline the object may extend; 0 keeps the result "
        "inside the start, raise it when the start cuts through the object"),
     0.0, 256.0, 3.0},
    {ObjectArgumentKind::real, "effort",
     N_("0..1: higher looks at a finer copy of the image and tries longer (keeps thinner parts, "
        "takes longer); lower is faster and coarser"),
     0.0, 1.0, 0.5},
    {ObjectArgumentKind::real, "edge-pull",
     N_("0..1: how hard the final outline snaps onto colour edges rather than following the "
        "learned look of object and background alone"),
     0.0, 1.0, 0.5},
    {ObjectArgumentKind::channel, "hints",
     "A channel of the image with brush hints, or -1 for none: white (192..255) marks sure "
     "object, mid grey (64..191) sure background, black (0..63) no hint"},
    {ObjectArgumentKind::int32, "keep-path",
     "1: also keep the result as a path named \"Vilo object\"; 0: the selection only", 0, 1, 0},
}};

constexpr ObjectSettings OBJECT_DEFAULTS = {
    OBJECT_RECORD_VERSION,
    static_cast<int32_t>(OBJECT_ARGUMENTS[OBJECT_ARG_KEEP_PATH].fallback),
    OBJECT_ARGUMENTS[OBJECT_ARG_SMOOTHNESS].fallback,
    OBJECT_ARGUMENTS[OBJECT_ARG_REACH].fallback,
    OBJECT_ARGUMENTS[OBJECT_ARG_EFFORT].fallback,
    OBJECT_ARGUMENTS[OBJECT_ARG_EDGE_PULL].fallback,
};

// A stored block as the host hands it over. Nothing when it is not a record
// of this size and version: such a block is ignored and the defaults stay.
std::optional<ObjectSettings> object_record_of(const void* bytes, std::size_t size);

// Null when every setting is finite and in its range, else an untranslated
// message naming the first that is not (marked for translation).
const char* object_settings_problem(const ObjectSettings& settings);

// The engine's knobs for these settings (which must have passed the check).
vilo::object::ObjectParams object_params_of(const ObjectSettings& settings);

// A hints channel's bytes (one per pixel) as the engine's hints, see the
// "hints" argument for the encoding.
constexpr vilo::object::Hint hint_of_byte(uint8_t value) {
  return value >= 192  ? vilo::object::Hint::object
         : value >= 64 ? vilo::object::Hint::background
                       : vilo::object::Hint::none;
}
// The byte a dialog paints for a hint: the middle of each band.
constexpr uint8_t byte_of_hint(vilo::object::Hint hint) {
  return hint == vilo::object::Hint::object       ? 255
         : hint == vilo::object::Hint::background ? 128
                                                  : 0;
}
static_assert(hint_of_byte(byte_of_hint(vilo::object::Hint::background)) ==
              vilo::object::Hint::background);
