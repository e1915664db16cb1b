#include "core/procedures/object_settings.h"

#include <gtest/gtest.h>

TEST(ObjectHintBytes, DecodeByTheBandsScriptsAreToldOf) {
  // The "hints" argument's description promises these bands to script
  // authors: white 192-255 sure object, mid grey 64-191 sure background,
  // black 0-63 no hint.
  using vilo::object::Hint;
  struct Row {
    int line;
    uint8_t byte;
    Hint hint;
  };
  const Row kRows[] = {{__LINE__, 0, Hint::none},         {__LINE__, 63, Hint::none},
                       {__LINE__, 64, Hint::background},  {__LINE__, 128, Hint::background},
                       {__LINE__, 191, Hint::background}, {__LINE__, 192, Hint::object},
                       {__LINE__, 255, Hint::object}};
  for (const Row& r : kRows) {
    SCOPED_TRACE(r.line);
    EXPECT_EQ(hint_of_byte(r.byte), r.hint);
  }
  // What the dialog paints reads back as what was painted.
  for (Hint h : {Hint::none, Hint::background, Hint::object})
    EXPECT_EQ(hint_of_byte(byte_of_hint(h)), h);
}
