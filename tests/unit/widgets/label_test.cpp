/*
 * Checks how a label turns its stored text into placed lines: what is shown once the mnemonic
 * markers are resolved, where the text wraps, where each line lands and which range is
 * highlighted. Tests that need a label build it through label_at, change its alignment, wrap or
 * selection fields directly, and pass it on with a font of known size, so the expected pixels can
 * be worked out by hand. The fallback metrics count 8 px per byte. Tests about rounding declare a
 * RoundedOn before computing the layout, because the padding depends on it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/unit/widgets/widget_test_support.h"
#include "toolkit/widgets/label.h"

namespace {

// The text goes in through set_text, which also resets the selection range to -1, so a test has to
// set selection_start and selection_end after this call.
Label label_at(int x, int y, int width, int height, const std::string& text) {
  Label label = make_label(nullptr, 0, 0, nullptr, nullptr, x, y, width, height);
  set_text(label, text);
  return label;
}

// With mnemonics on, markers are read from left to right: a pair becomes one literal & and a lone
// one disappears. In "&&&x" the first two give & and the third is dropped, leaving "&x". With
// mnemonics off the text passes through unchanged.
TEST(LabelShownText, MnemonicMarkers) {
  struct Case {
    const char* text;
    bool mnemonic;
    const char* shown;
  };
  const Case cases[] = {
      {"Save && Exit", true, "Save & Exit"},
      {"&File", true, "File"},
      {"A&", true, "A"},
      {"&&&x", true, "&x"},
      {"a&&&", true, "a&"},
      {"&File", false, "&File"},
      {"", true, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(label_shown_text(c.text, c.mnemonic), c.shown) << '"' << c.text << '"';
}

// A word joins the line while the result still fits the box less 2 px on each side. A word wider
// than the box gets a line to itself and is not cut, and an empty text still gives one empty line.
TEST(LabelLines, WrapsAtSpacesToTheBoxWidth) {
  struct Case {
    const char* text;
    int width;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      // 8 px per byte, padding 2: candidates of 72 and 112 pixels against 96.
      {"aaaa bbbb cccc", 100, {"aaaa bbbb", "cccc"}},
      {"averyveryverylongword x", 40, {"averyveryverylongword", "x"}},
      {"a  b", 100, {"a  b"}},  // the empty word between two spaces keeps its room
      {"", 100, {""}},
      {"aaaa bbbb", 76, {"aaaa bbbb"}},  // exactly 72 = 76 - 2 x 2 fits
      {"aaaa bbbb", 75, {"aaaa", "bbbb"}},
  };
  for (const Case& c : cases) {
    Label label = label_at(0, 0, c.width, 100, c.text);
    label.wrap = 1;
    EXPECT_EQ(label_lines(label, fallback_metrics()), c.lines) << '"' << c.text << '"';
  }
}

// The text needs 29 x 8 = 232 px where only 36 are free, yet it is neither cut nor shortened and
// starts at the left padding.
TEST(LabelLines, WithoutWrapTheTextIsOneLineThatMayOverrun) {
  Label label = label_at(0, 0, 40, 20, "far too long for forty pixels");
  LabelLayout layout = label_layout(label, fallback_metrics());
  ASSERT_EQ(layout.lines.size(), 1u);
  EXPECT_EQ(layout.lines[0].text, "far too long for forty pixels");
  EXPECT_EQ(layout.lines[0].x, 2);
}

// A block shorter than its box is centred unless yalign is changed: (26 - 15) x 0.5 = 5.5 is
// truncated to 5, which puts the single line at 105.
TEST(LabelLayout, VerticalPlacementOfTheBlock) {
  // ascent 10 + descent 3 + 2: lines 15 pixels high, in a 26-pixel box at top 100.
  TextMetrics font = fake_font(10, 3);
  Label one = label_at(0, 100, 300, 26, "one line");
  LabelLayout layout = label_layout(one, font);
  EXPECT_EQ(layout.line_height, 15);
  ASSERT_EQ(layout.lines.size(), 1u);
  EXPECT_EQ(layout.lines[0].top, 105);

  // Three lines (45 px): trunc(-19 x 0.5) = -9; only lines ending at or above 126 are drawn.
  Label three = label_at(0, 100, 20, 26, "aa bb cc");
  three.wrap = 1;
  layout = label_layout(three, font);
  // line_count covers each line the text wraps into, while lines holds just those to draw. The
  // tops would be 91, 106 and 121; the third would end at 136, below the box, and is left out.
  EXPECT_EQ(layout.line_count, 3);
  ASSERT_EQ(layout.lines.size(), 2u);
  EXPECT_EQ(layout.lines[0].top, 91);
  EXPECT_EQ(layout.lines[0].text, "aa");
  EXPECT_EQ(layout.lines[1].top, 106);

  Label top_aligned = label_at(0, 100, 300, 26, "x");
  top_aligned.yalign = 0;
  EXPECT_EQ(label_layout(top_aligned, font).lines[0].top, 100);
  EXPECT_EQ(label_layout(label_at(0, 100, 300, 26, "x"), fallback_metrics()).line_height, 14);
}

// The free room is the width less padding and text, 100 - 4 - 32 = 64, and xalign takes its share
// of it. In the 20 px box it would be 16 - 32 = -16, which counts as zero.
TEST(LabelLayout, HorizontalAlignment) {
  struct Case {
    double xalign;
    int width;
    const char* text;
    int x;
  };
  const Case cases[] = {
      {0.0, 100, "abcd", 12},  // left + p
      {0.5, 100, "abcd", 12 + 32},  // free 64
      {1.0, 100, "abcd", 12 + 64},
      {1.0, 20, "abcd", 12},  // no room: never left of the padding
  };
  for (const Case& c : cases) {
    Label label = label_at(10, 0, c.width, 20, c.text);
    label.xalign = c.xalign;
    EXPECT_EQ(label_layout(label, fallback_metrics()).lines.at(0).x, c.x) << c.xalign;
  }
}

TEST(LabelLayout, PaddingGrowsWithRoundingOn) {
  RoundedOn rounded;
  Label label = label_at(10, 0, 100, 20, "abcd");
  // min(max(16, 13), 40) x 0.9 = 14.4 -> 14.
  EXPECT_EQ(label_layout(label, fake_font(10, 3)).lines.at(0).x, 24);
}

// The inset is the room the text leaves, held between 2 and 14: 90 - 84 gives 6, 98 - 84 gives 14,
// and the 224 px caption leaves less than nothing, so it gets 2.
TEST(LabelLayout, RoundedPaddingShrinksSoTheTextEndsInsideItsBox) {
  RoundedOn rounded;
  TextMetrics fixed = fake_font(11, 2);
  fixed.measure = [](std::string_view text) { return 7 * static_cast<int>(text.size()); };
  struct Case {
    const char* text;
    int width;
    double xalign;
    int x;  // from the label's left
  };
  const Case cases[] = {
      {"Count:", 90, 0.0, 14},        // 42 px: the full inset
      {"Interval(s):", 90, 0.0, 6},   // 84 px: 14 would hide the colon under the entry
      {"Interval(s):", 98, 0.0, 14},  // exactly room for it
      {"Interval(s):", 90, 1.0, 6},
      {"Interval(s):", 90, 0.5, 6},   // no free room to centre in
      {"a caption far wider than its box", 90, 0.0, 2},  // as when rounding is off
  };
  for (const Case& c : cases) {
    Label label = label_at(185, 495, c.width, 34, c.text);
    label.xalign = c.xalign;
    LabelLayout layout = label_layout(label, fixed);
    ASSERT_EQ(layout.lines.size(), 1u) << c.text;
    EXPECT_EQ(layout.lines[0].x - 185, c.x) << c.text << " in " << c.width;
    // A text wider than its box cannot end inside it, so the right edge is checked only for those
    // that fit.
    if (fixed.width(c.text) <= c.width)
      EXPECT_LE(layout.lines[0].x + fixed.width(c.text), 185 + c.width) << c.text;
  }
  EXPECT_EQ(label_inset(2, 90, 200), 2) << "never below the unrounded padding";
}

// The range counts bytes, with the end excluded: 1 to 3 starts 8 px into the text and is 16 px
// wide. An end past the text is cut to its length, so 4 to 99 in a six-byte text covers 4 to 6.
TEST(LabelLayout, HighlightOnlyForOneLineAndANonEmptyRange) {
  struct Case {
    const char* name;
    const char* text;
    int start, end;
    bool wrap;
    int width;
    bool shown;
    int x, w;
  };
  const Case cases[] = {
      {"range in one line", "abcdef", 1, 3, false, 300, true, 2 + 8, 16},
      {"end past the text", "abcdef", 4, 99, false, 300, true, 2 + 32, 16},
      {"range indexes the stored text", "&File", 1, 2, false, 300, true, 2 + 8, 8},
      {"empty range", "abcdef", 2, 2, false, 300, false, 0, 0},
      {"start beyond the text", "abc", 5, 8, false, 300, false, 0, 0},
      {"negative start", "abc", -1, 2, false, 300, false, 0, 0},
      {"two lines", "abc def", 0, 2, true, 40, false, 0, 0},
  };
  for (const Case& c : cases) {
    Label label = label_at(0, 0, c.width, 40, c.text);
    label.selectable = 1;
    label.wrap = c.wrap;
    label.selection_start = c.start;
    label.selection_end = c.end;
    LabelHighlight h = label_layout(label, fake_font(10, 3)).highlight;
    EXPECT_EQ(h.shown, c.shown) << c.name;
    if (!c.shown) continue;
    EXPECT_EQ(h.x, c.x) << c.name;
    EXPECT_EQ(h.width, c.w) << c.name;
    // The height is ascent plus descent, without the 2 px that line_height adds.
    EXPECT_EQ(h.height, 13) << c.name;
  }
  Label plain = label_at(0, 0, 300, 40, "abcdef");
  plain.selection_start = 1;
  plain.selection_end = 3;
  EXPECT_FALSE(label_layout(plain, fake_font(10, 3)).highlight.shown) << "not selectable";
}

TEST(LabelSetText, ClearsTheHighlightRange) {
  Label label = label_at(0, 0, 100, 20, "abc");
  label.selection_start = 0;
  label.selection_end = 2;
  // Offsets into the old text would mark unrelated bytes of the new one, so both ends go back to
  // -1, and a negative start shows no highlight.
  set_text(label, "new");
  EXPECT_EQ(label.common.text, "new");
  EXPECT_EQ(label.selection_start, -1);
  EXPECT_EQ(label.selection_end, -1);
}

}  // namespace
