/*
 * Checks three helpers for sensor names that may hold any bytes: one finds where to cut within a
 * byte limit, one makes control and malformed bytes visible as hex escapes, and one counts
 * characters. They must agree with UTF-8 where the text is valid and still give a defined result
 * where it is not.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/sensors/name_text.h"

// Names as the kernel's files give them, cut to fit and shown on a terminal.
namespace {

TEST(CutLength, NeverSplitsACharacter) {
  struct Case {
    const char* what;
    std::string text;
    size_t max_bytes;
    size_t length;
  };
  const std::string e_acute = "\xc3\xa9", euro = "\xe2\x82\xac", clef = "\xf0\x9d\x84\x9e";
  // A cut inside a character backs up to its first byte: "a" plus the four-byte clef, limited to
  // 4, gives 1. Stray continuation bytes belong to no character, so there the limit of 5 stands
  // and the cut does not back up to 2.
  const Case cases[] = {
      {"short enough", "abc", 5, 3},
      {"ASCII", "abcdef", 4, 4},
      {"after a whole two-byte character", "ab" + e_acute + "c", 4, 4},
      {"inside a two-byte character", "abc" + e_acute, 4, 3},
      {"inside a three-byte character, one byte in", "ab" + euro, 3, 2},
      {"inside a three-byte character, two bytes in", "ab" + euro, 4, 2},
      {"inside a four-byte character, three bytes in", "a" + clef, 4, 1},
      {"after a whole four-byte character", "a" + clef + "b", 5, 5},
      // Bytes that are not UTF-8 are cut like any other byte.
      {"stray continuation bytes", "ab\x80\x80\x80\x80", 5, 5},
      {"a lone lead byte before ASCII", "ab\xc3z", 3, 3},
      {"nothing left", e_acute, 1, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(cut_length(c.text, c.max_bytes), c.length) << c.what;
}

TEST(ConsoleName, EscapesWhatATerminalWouldObey) {
  struct Case {
    std::string name;
    std::string shown;
  };
  // The literal with "2J" is split because a hex escape takes every hex digit that follows, so the
  // 2 would join \x9b. The name with a zero byte needs its explicit length of 5, or it would end
  // at "nul".
  const Case cases[] = {
      {"Package id 0", "Package id 0"},
      {"bell\x07\x1b[31mred\r", "bell\\x07\\x1b[31mred\\x0d"},
      {"tab\there", "tab\\x09here"},
      {"del\x7f", "del\\x7f"},
      {"csi \xc2\x9b" "2J", "csi \\xc2\\x9b2J"},  // C1 control, as UTF-8
      {"Temp\xc3\xa9rature \xe2\x82\xac \xc2\xa0nbsp", "Temp\xc3\xa9rature \xe2\x82\xac \xc2\xa0nbsp"},
      {"bad\xff\xfe utf8", "bad\\xff\\xfe utf8"},
      {"lone csi \x9b", "lone csi \\x9b"},
      {"cut \xe2\x82", "cut \\xe2\\x82"},
      {"overlong \xc0\xaf", "overlong \\xc0\\xaf"},
      {"surrogate \xed\xa0\x80", "surrogate \\xed\\xa0\\x80"},
      {std::string("nul\0x", 5), "nul\\x00x"},
      {"back\\slash", "back\\slash"},
  };
  for (const Case& c : cases) EXPECT_EQ(console_name(c.name), c.shown) << c.shown;
}

TEST(CharacterCount, CountsCharactersNotBytes) {
  EXPECT_EQ(character_count("acpitz"), 6u);
  EXPECT_EQ(character_count("Temp\xc3\xa9rature"), 11u);
  EXPECT_EQ(character_count("\xe2\x96\x81\xe2\x96\x82"), 2u);
  EXPECT_EQ(character_count("\xf0\x9d\x84\x9e"), 1u);
  EXPECT_EQ(character_count(""), 0u);
}

}  // namespace
