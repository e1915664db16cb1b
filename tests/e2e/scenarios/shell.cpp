// What a script author sees of the two procedures: registration, run modes,
// status values and the settings the host keeps between calls.

#include <cstring>

#include "../driver/host.h"
#include "../driver/scenario.h"

namespace {

// Calls the two registered procedures through the host's procedure database, as a script would,
// and judges them by returned status, by the settings record the host holds afterwards and by the
// image's state. That record is the state the calls share: a scenario seeds it with store_record,
// makes its calls, then compares it with expect_stored or expect_nothing_stored. The order
// matters, since an interactive call stores a record that a later last-values call reads.
// Scenarios that refuse a call also take the image's state beforehand and compare it afterwards.
constexpr const char* BASIC = "vilo-plug-in";
constexpr const char* ADVANCED = "vilo-plug-in-advanced";

constexpr int SUCCESS = GIMP_PDB_SUCCESS;
constexpr int CALLING_ERROR = GIMP_PDB_CALLING_ERROR;

TestImage small_image() { return make_image(16, 12, GIMP_RGB, GIMP_RGB_IMAGE); }

// A record unlike the defaults in every field, gaps included, so that a
// round trip that drops or reorders bytes shows.
SnakeSettings unusual_record() {
  // Starting from the defaults means a field added to the record later needs its own line here, or
  // it would equal the default and its loss would not show.
  SnakeSettings s = SETTINGS_DEFAULTS;
  s.iterations = 7;
  s.image_force = -1;
  s.gvf_iterations = 13;
  s.gap_0 = 0x5a5a5a5a;
  // The fractions used here (0.125, 1.75, 0.25, 2.5, 2.25) are exact in binary, so comparing them
  // after a round trip involves no rounding.
  s.gvf_noise = 0.125;
  s.tension = 1.75;
  s.flexure = 0.25;
  s.image_weight = 2.5;
  s.stopping = 2;
  s.iterations_force = 0;
  s.auto_iterations = 3;
  s.gaussian_blur = 0;
  s.blur_radius = 2.25;
  s.export_path = 9;
  // Four different bytes, so a swap within this gap shows as well as its loss.
  s.gap_1 = 0x12345678;
  return s;
}

}  // namespace

SCENARIO(registration) {
  // Indexed by p together with procedures below: the two entries differ only in the mention of the
  // menu.
  const char* helps[] = {"Select object at image", "Select object at image (with advanced menu)"};
  const char* procedures[] = {BASIC, ADVANCED};
  // Callers pass arguments by position, so the order is part of what is checked. This array, types
  // and descriptions are parallel: index 6 is "gvf-noise", a float, described as "GVF noise
  // parameter". A new argument needs an entry in all three, and the two 16s below raised.
  const char* names[] = {"run-mode",        "image",          "drawable",    "iterations",
                         "image-force",     "gvf-iterations", "gvf-noise",   "tension",
                         "flexure",         "image-weight",   "stopping",    "iterations-force",
                         "auto-iterations", "gaussian-blur",  "blur-radius", "export-path"};
  const GimpPDBArgType types[] = {
      GIMP_PDB_INT32, GIMP_PDB_IMAGE, GIMP_PDB_DRAWABLE, GIMP_PDB_INT32,
      GIMP_PDB_INT32, GIMP_PDB_INT32, GIMP_PDB_FLOAT,    GIMP_PDB_FLOAT,
      GIMP_PDB_FLOAT, GIMP_PDB_FLOAT, GIMP_PDB_INT32,    GIMP_PDB_INT32,
      GIMP_PDB_INT32, GIMP_PDB_INT32, GIMP_PDB_FLOAT,    GIMP_PDB_INT32};
  const char* descriptions[] = {"Interactive, non-interactive",
                                "Input image",
                                "Input drawable",
                                "Iterations",
                                "Image force",
                                "GVF iterations",
                                "GVF noise parameter",
                                "Tension weight",
                                "Flexure weight",
                                "Image force weight",
                                "Edge-stopping force",
                                "Iterations force",
                                "Auto iterations",
                                "Gaussian blur",
                                "Gaussian blur radius",
                                "Export final path"};
  for (int p = 0; p < 2; ++p) {
    gchar *blurb, *help, *author, *copyright, *date;
    GimpPDBProcType type;
    gint nparams = 0, nreturn = 0;
    GimpParamDef *params = nullptr, *returns = nullptr;
    // The strings are filled in only when the lookup succeeds, so a failure must skip both the
    // comparisons and the frees below.
    if (!checks.expect(
            gimp_procedural_db_proc_info(procedures[p], &blurb, &help, &author, &copyright, &date,
                                         &type, &nparams, &nreturn, &params, &returns),
            format("%s is registered", procedures[p]))) {
      continue;
    }
    checks.expect(std::strcmp(blurb, "Vilo Selection Tool") == 0, format("blurb %s", blurb));
    checks.expect(std::strcmp(help, helps[p]) == 0, format("help %s", help));
    // Compares the two strings with each other and looks for an '@', so the test holds no copy of
    // the text itself.
    checks.expect(std::strcmp(author, copyright) == 0 && std::strchr(author, '@') != nullptr,
                  format("author %s, copyright %s", author, copyright));
    checks.expect(date[0] != '\0', "a date is given");
    checks.expect(type == GIMP_PLUGIN, format("type %d", type));
    checks.expect(nparams == 16 && nreturn == 0,
                  format("%d arguments, %d returns", nparams, nreturn));
    // A failed count check above does not end the scenario, so the second bound keeps i inside the
    // 16 expected entries if more arguments are registered.
    for (int i = 0; i < nparams && i < 16; ++i) {
      checks.expect(params[i].type == types[i] && std::strcmp(params[i].name, names[i]) == 0 &&
                        std::strcmp(params[i].description, descriptions[i]) == 0,
                    format("argument %d is %d %s \"%s\"", i, params[i].type, params[i].name,
                           params[i].description));
    }
    // The caller owns the strings and both definition arrays, so they are released on each pass of
    // the loop.
    g_free(blurb);
    g_free(help);
    g_free(author);
    g_free(copyright);
    g_free(date);
    gimp_destroy_paramdefs(params, nparams);
    gimp_destroy_paramdefs(returns, nreturn);
  }
}

SCENARIO(interactive_with_nothing_stored_stores_the_defaults) {
  const TestImage img = small_image();
  // Without this, defaults left by an earlier call could pass for the ones this call is meant to
  // store.
  expect_nothing_stored(checks, "before the first call");
  checks.expect(call_procedure(BASIC, GIMP_RUN_INTERACTIVE, img.image, img.layer) == SUCCESS,
                "the interactive call succeeds");
  expect_stored(checks, SETTINGS_DEFAULTS, "after an interactive call");
}

SCENARIO(interactive_stores_the_loaded_record_byte_for_byte) {
  const TestImage img = small_image();
  // The record makes a full circle: stored here, loaded by the plug-in, stored again by it, then
  // compared.
  const SnakeSettings record = unusual_record();
  store_record(record);
  checks.expect(call_procedure(BASIC, GIMP_RUN_INTERACTIVE, img.image, img.layer) == SUCCESS,
                "the interactive call succeeds");
  expect_stored(checks, record, "after loading and storing it again");
}

SCENARIO(stored_block_of_another_size_is_ignored) {
  const TestImage img = small_image();
  // One block is too short for the record and one too long. Bytes of 0xff read as -1 in an integer
  // and NaN in a double, so even a partly copied block would differ from the defaults. Each pass
  // sets its block anew, because the call before it has left a proper record in its place.
  for (guint32 size : {8u, 200u}) {
    std::vector<uint8_t> block(size, 0xff);
    gimp_procedural_db_set_data(SETTINGS_DATA_KEY, block.data(), size);
    checks.expect(call_procedure(BASIC, GIMP_RUN_INTERACTIVE, img.image, img.layer) == SUCCESS,
                  format("the call succeeds over a %u-byte block", size));
    expect_stored(checks, SETTINGS_DEFAULTS, "in place of a foreign block");
  }
}

SCENARIO(noninteractive_with_sixteen_arguments_succeeds_and_stores_nothing) {
  const TestImage img = small_image();
  checks.expect(call_procedure(BASIC, GIMP_RUN_NONINTERACTIVE, img.image, img.layer) == SUCCESS,
                "basic succeeds");
  checks.expect(call_procedure(ADVANCED, GIMP_RUN_NONINTERACTIVE, img.image, img.layer) == SUCCESS,
                "advanced succeeds without a dialog");
  expect_nothing_stored(checks, "after non-interactive calls");

  // The checks above show that no record is created; this half shows that an existing one is not
  // overwritten either.
  const SnakeSettings record = unusual_record();
  store_record(record);
  call_procedure(BASIC, GIMP_RUN_NONINTERACTIVE, img.image, img.layer);
  expect_stored(checks, record, "untouched by a non-interactive call");
}

SCENARIO(noninteractive_with_fifteen_arguments_is_a_calling_error) {
  expect_calling_errors();
  const TestImage img = small_image();
  const ImageState before = image_state(img.image);
  for (const char* procedure : {BASIC, ADVANCED}) {
    // The empty braces leave the settings at their initial values, and 15 drops the last argument,
    // export-path. The count includes run mode, image and drawable.
    checks.expect(call_procedure(procedure, GIMP_RUN_NONINTERACTIVE, img.image, img.layer, {},
                                 15) == CALLING_ERROR,
                  format("%s with 15 arguments reports a calling error", procedure));
  }
  const ImageState after = image_state(img.image);
  checks.expect(after == before, "the image is untouched: " + describe(after));
  expect_nothing_stored(checks, "after refused calls");
}

SCENARIO(last_values_use_what_an_interactive_call_stored) {
  // Large enough that the stored record's strong tension leaves an outline
  // with pixels inside on a flat layer: a sliver would be refused.
  const TestImage img = make_image(64, 48, GIMP_RGB, GIMP_RGB_IMAGE);
  // Falling back to the defaults must not store them: the next check would find a record if it
  // did.
  checks.expect(call_procedure(ADVANCED, GIMP_RUN_WITH_LAST_VALS, img.image, img.layer) == SUCCESS,
                "last values with nothing stored succeed (defaults)");
  expect_nothing_stored(checks, "after a last-values call");

  const SnakeSettings record = unusual_record();
  store_record(record);
  // Loads the seeded record and stores it again, so the last-values call below reads what an
  // interactive call wrote.
  checks.expect(call_procedure(BASIC, GIMP_RUN_INTERACTIVE, img.image, img.layer) == SUCCESS,
                "interactive succeeds");
  checks.expect(call_procedure(BASIC, GIMP_RUN_WITH_LAST_VALS, img.image, img.layer) == SUCCESS,
                "last values succeed");
  expect_stored(checks, record, "after last values, which do not store");
}

SCENARIO(unknown_run_mode_runs_with_defaults_and_stores_nothing) {
  const TestImage img = small_image();
  // GIMP's own modes are 0 to 2, so 3 is the first value past them, 7 lies further out and -1 lies
  // below.
  for (int32_t mode : {3, 7, -1}) {
    checks.expect(call_procedure(BASIC, mode, img.image, img.layer) == SUCCESS,
                  format("run mode %d succeeds", mode));
  }
  expect_nothing_stored(checks, "after unknown run modes");
}

SCENARIO(image_or_drawable_that_names_nothing_is_a_calling_error) {
  expect_calling_errors();
  const TestImage img = small_image();
  // Each row spoils one of the two ids and keeps the other valid, so a refusal can be put down to
  // that id alone.
  struct Case {
    gint32 image, drawable;
    const char* why;
  } cases[] = {{-1, img.layer, "negative image"},
               {img.image + 1000, img.layer, "image that does not exist"},
               {img.image, img.layer + 1000, "drawable that does not exist"},
               {img.image, -1, "negative drawable"}};
  for (const Case& c : cases) {
    // Interactive is the mode that stores settings, so finding nothing stored afterwards shows
    // that the ids are refused before that step.
    checks.expect(call_procedure(BASIC, GIMP_RUN_INTERACTIVE, c.image, c.drawable) == CALLING_ERROR,
                  format("%s reports a calling error", c.why));
  }
  expect_nothing_stored(checks, "after refused calls");
}

SCENARIO(drawable_of_another_image_is_a_calling_error) {
  expect_calling_errors();
  expect_done_messages(0);
  const TestImage img = small_image();
  const TestImage other = small_image();
  // Gives the image a selection of its own, from 2,2 to 12,10 within 16 x 12, so that a lost or
  // replaced selection would show in the state compared below.
  gimp_image_select_ellipse(img.image, GIMP_CHANNEL_OP_REPLACE, 2, 2, 10, 8);
  const ImageState before = image_state(img.image);
  // Both images are compared, since a mismatched pair could lead to changes in either one.
  const ImageState other_before = image_state(other.image);
  checks.expect(
      call_procedure(BASIC, GIMP_RUN_NONINTERACTIVE, img.image, other.layer) == CALLING_ERROR,
      "a drawable of another image reports a calling error");
  checks.expect(image_state(img.image) == before, "the image is untouched");
  checks.expect(image_state(other.image) == other_before, "the other image is untouched");
}

SCENARIO(gvf_iterations_above_the_limit_are_a_calling_error) {
  expect_calling_errors();
  const TestImage img = small_image();
  const ImageState before = image_state(img.image);
  // 100001 is the first count refused. The other two are the largest int32 and 30 below it, where
  // adding to the count before testing it could overflow.
  for (int32_t iterations : {100001, 2147483617, 2147483647}) {
    SettingArguments arguments;
    arguments.gvf_iterations = iterations;
    std::string message;
    checks.expect(call_procedure(BASIC, GIMP_RUN_NONINTERACTIVE, img.image, img.layer, arguments,
                                 16, &message) == CALLING_ERROR,
                  format("%d GVF iterations report a calling error", iterations));
    checks.expect(message.find("100000") != std::string::npos,
                  format("the message names the limit (\"%s\")", message.c_str()));
  }
  checks.expect(image_state(img.image) == before, "the image is untouched");
  // The limit is inclusive: exactly 100000 must still run. The image has only 192 pixels, which
  // keeps so many iterations affordable.
  SettingArguments at_limit;
  at_limit.gvf_iterations = 100000;
  checks.expect(
      call_procedure(BASIC, GIMP_RUN_NONINTERACTIVE, img.image, img.layer, at_limit) == SUCCESS,
      "100000 GVF iterations are accepted");
}

SCENARIO(stored_gvf_iterations_above_the_limit_are_refused) {
  // A record another script stored: the menu's run (which shows no dialog)
  // and a last-values call would diffuse the field for hours.
  expect_calling_errors();  // GIMP 2.10 prints a failed call under "Calling error"
  const TestImage img = small_image();
  const ImageState before = image_state(img.image);
  SnakeSettings record = unusual_record();
  // Only this field is out of range for the purpose of the test; the rest is the record that the
  // last-values scenario runs with successfully.
  record.gvf_iterations = 150000;
  for (GimpRunMode mode : {GIMP_RUN_INTERACTIVE, GIMP_RUN_WITH_LAST_VALS}) {
    // Stored again for each mode, so the second pass does not depend on what the first left
    // behind.
    store_record(record);
    std::string message;
    // Only run mode, image and drawable are passed, so the count can come from nowhere but the
    // stored record. That is why an execution error is expected here, where the same excess given
    // as an argument is a calling error.
    const int status = call_procedure(BASIC, mode, img.image, img.layer, {}, 3, &message);
    checks.expect(status == GIMP_PDB_EXECUTION_ERROR && message.find("100000") != std::string::npos,
                  format("mode %d: an execution error naming the limit (status %d, \"%s\")", mode,
                         status, message.c_str()));
    // A refused record stays at 150000: it is neither lowered to the limit nor replaced by the
    // defaults.
    expect_stored(checks, record, format("as it was after mode %d", mode));
  }
  checks.expect(image_state(img.image) == before, "the image is untouched");
}
