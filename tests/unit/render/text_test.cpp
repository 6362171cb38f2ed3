/*
 * Checks how text is measured, shortened and placed in a box, and how a style is looked up by
 * name. The measuring runs without a font, so widths follow from the byte count alone and the
 * expected strings can be worked out by hand. The width cache is driven through the keys that
 * text_width_key builds. The placement functions take plain integers and need no display.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolkit/render/fitted_text.h"
#include "toolkit/render/style.h"
#include "toolkit/render/text_width.h"

namespace {

// Without a font every byte measures 8 pixels.
TEST(TextWidth, WithoutAFontEightPixelsPerByte) {
  EXPECT_EQ(text_width(nullptr, "abc"), 24);
  EXPECT_EQ(text_width(nullptr, ""), 0);
  // One character in two bytes of UTF-8 measures 2 x 8 = 16, because bytes are counted and not
  // characters.
  EXPECT_EQ(text_width(nullptr, "\xc3\xa9"), 16);
}

struct FitCase {
  const char* text;
  int avail;
  const char* expected;
};

TEST(FitText, ShortensByBytesAndAddsDotsWhenTheyFit) {
  const Style fontless;
  // At 8 pixels a byte the dots take 24. In 63 pixels "abcd..." needs 56 and a fifth letter would
  // need 64; in 31 a single letter with the dots would need 32, so the dots stand alone. Below 24
  // the text is cut without dots: 23 / 8 leaves two letters, 7 / 8 none.
  const std::vector<FitCase> cases = {
      {"abcdefgh", 64, "abcdefgh"},  // exact fit
      {"abcdefgh", 63, "abcd..."},   // one pixel less
      {"abcdefgh", 1000, "abcdefgh"},
      {"abcdefgh", 31, "..."},       // room for the dots only
      {"abcdefgh", 24, "..."},
      {"abcdefgh", 23, "ab"},        // not even the dots: plain cut
      {"abcdefgh", 7, ""},
      {"abcdefgh", 0, ""},
      {"abcdefgh", -5, ""},
      {"", 10, ""},
      {"\xc3\xa9t\xc3\xa9", 39, "\xc3..."},  // bytes, not characters, are removed
  };
  for (const FitCase& c : cases) {
    EXPECT_EQ(fit_text(fontless, c.text, c.avail), c.expected)
        << "\"" << c.text << "\" in " << c.avail;
  }
}

TEST(TextWidthCache, KeyIsDecimalFontIdNulThenBytes) {
  // The explicit length is needed because the literal holds a NUL: 7 digits, the NUL and 2 bytes
  // make 10. Without it the string would end after the digits.
  EXPECT_EQ(text_width_key(4194305, "ab"), std::string("4194305\0ab", 10));
  // Without the separator both keys would read "12x" and two fonts would share one entry.
  EXPECT_NE(text_width_key(1, "2x"), text_width_key(12, "x"));
}

TEST(TextWidthCache, EmptiedWholeOncePastTheBound) {
  TextWidthCache cache;
  // The loop includes the limit itself, so it stores the numbers 0 to 8192, one entry more than
  // the limit.
  for (int i = 0; i <= int(TextWidthCache::limit); ++i) cache.insert(text_width_key(7, std::to_string(i)), i);
  EXPECT_EQ(cache.size(), TextWidthCache::limit + 1) << "the 8193rd entry is stored";
  EXPECT_EQ(cache.find(text_width_key(7, "0")), 0);
  EXPECT_EQ(cache.find(text_width_key(7, "8192")), 8192);

  // This insert finds the cache already past its bound, so the old entries go first and the new
  // one is stored after that: the size is 1, not 0.
  cache.insert(text_width_key(7, "next"), 99);
  EXPECT_EQ(cache.size(), 1u);
  EXPECT_FALSE(cache.find(text_width_key(7, "0")).has_value());
  EXPECT_EQ(cache.find(text_width_key(7, "next")), 99);
}

Style named(const std::string& name, int line_width = 1) {
  Style style;
  style.name = name;
  style.line_width = line_width;
  return style;
}

struct FindCase {
  const char* name;
  int default_index;
  int expected_line_width;  // identifies the style returned
  int default_index_after;
};

TEST(FindStyle, NameFirstThenDefaultIndexWithReset) {
  // Indices 0 to 3 are valid here. A name that matches leaves default_index alone, even when it
  // points elsewhere; a name that does not, including "Dark" for its capital, falls back to that
  // index. An index outside the range, 7 or -1, is replaced by 0 in the set itself.
  const std::vector<FindCase> cases = {
      {"dark", 0, 2, 0},      {"default", 1, 1, 1},  {"", 0, 1, 0},     {"", 1, 2, 1},
      {"unknown", 1, 2, 1},   {"", 7, 1, 0},         {"", -1, 1, 0},    {"Dark", 0, 1, 0},
      {"twin", 0, 3, 0},  // duplicates: the first one wins
  };
  for (const FindCase& c : cases) {
    // Built anew for each case, because find_style may write to default_index and a shared set
    // would carry that into the next case.
    StyleSet set;
    set.styles = {named("default", 1), named("dark", 2), named("twin", 3), named("twin", 4)};
    set.default_index = c.default_index;
    EXPECT_EQ(find_style(set, c.name).line_width, c.expected_line_width)
        << "\"" << c.name << "\" with default_index " << c.default_index;
    EXPECT_EQ(set.default_index, c.default_index_after) << "\"" << c.name << "\"";
  }
}

TEST(FindStyle, EmptySetGivesABlankStyle) {
  StyleSet set;
  // Neither the name nor this index can lead to a style in an empty set.
  set.default_index = 3;
  Style style = find_style(set, "default");
  EXPECT_TRUE(style.name.empty());
  EXPECT_FALSE(style.has_rgb);
  EXPECT_EQ(style.line_width, 1);
  EXPECT_EQ(style.corner_radius, 0);
  EXPECT_EQ(style.font, nullptr);
}

TEST(FittedText, HorizontalPlacement) {
  struct Case {
    int left, right, width, inset, expected;
  };
  // The result is left plus the larger of the inset and half the spare width. For 20..60 and a
  // width of 30 half the spare is 5, less than the inset of 14, so the text starts at 34 and sits
  // off centre.
  const std::vector<Case> cases = {
      {20, 200, 80, 14, 70},   // centred: (180 - 80) / 2 = 50
      {20, 200, 81, 14, 69},   // odd spare rounds down
      {20, 60, 30, 14, 34},    // centring would cross the inset
      {20, 60, 50, 2, 22},     // wider than the box
      {0, 100, 0, 2, 50},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fitted_text_x(c.left, c.right, c.width, c.inset), c.expected)
        << c.left << ".." << c.right << " width " << c.width << " inset " << c.inset;
  }
}

TEST(FittedText, BaselineRoundsTowardsMinusInfinity) {
  struct Case {
    int top, bottom, ascent, descent, expected;
  };
  // The baseline is top plus half of (height + ascent - descent), rounded down. Plain integer
  // division would turn -3 / 2 into -1 and give 9 in the third case.
  const std::vector<Case> cases = {
      {545, 579, 11, 2, 566},  // (34 + 9) / 2 = 21.5 -> 21
      {0, 34, 12, 2, 22},
      {10, 10, 1, 4, 8},       // -3 / 2 = -1.5 -> -2
      {10, 10, 1, 3, 9},       // -2 / 2 = -1
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fitted_text_baseline(c.top, c.bottom, c.ascent, c.descent), c.expected)
        << c.top << ".." << c.bottom << " ascent " << c.ascent << " descent " << c.descent;
  }
}

TEST(FittedText, InsetClearsTheCornersOnlyWhenRounded) {
  EXPECT_EQ(fitted_text_inset(true, 13), 14);
  EXPECT_EQ(fitted_text_inset(false, 13), 2);
}

}  // namespace
