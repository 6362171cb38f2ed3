/*
 * Checks how a text entry edits, moves its caret, scrolls and lays out its bytes, all without an X
 * server. The fixture builds an entry with a null display, gives it the focus and counts its
 * callbacks; type and key send input through on_key, while the mouse tests call on_press, on_drag
 * and on_release directly. The layout tests pass fallback_metrics to the geometry functions, so
 * expected positions follow from 8 pixels per byte. Many tests write caret, anchor or the filter
 * fields directly, and they do so after set_text, which sets caret, anchor and scroll itself.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/unit/widgets/widget_test_support.h"
#include "toolkit/widgets/keysyms.h"
#include "toolkit/widgets/text_entry.h"

namespace {

// A focused 200 x 30 entry at (100, 50) without a style: 8 px per byte, text origin 108,
// room 184 pixels.
class EntryTest : public ::testing::Test {
 protected:
  // Table tests call this again to get a fresh entry for each row. The counters are left alone, so
  // a row that needs its own count must zero it.
  void SetUp() override {
    entry = make_text_entry(nullptr, 0, 0, nullptr, nullptr, 100, 50, 200, 30);
    entry.common.focused = 1;
    entry.on_change = [this] { ++changes; };
    entry.on_enter = [this] { ++enters; };
  }
  // The keysym is the same 'x' for any text, so what gets inserted has to come from the typed
  // string.
  bool type(const std::string& typed) { return on_key(entry, 'x', typed); }
  bool key(unsigned long keysym) { return on_key(entry, keysym, ""); }
  // The anchor may lie after the caret, which gives a reversed selection. Neither callbacks nor
  // scrolling are involved.
  void select(int anchor, int caret) {
    entry.anchor = anchor;
    entry.caret = caret;
  }

  TextEntry entry;
  int changes = 0;
  int enters = 0;
};

TEST_F(EntryTest, StartsWithTheCaretAtTheEndOfTheInitialText) {
  EXPECT_EQ(entry.common.text, "Sample text");
  EXPECT_EQ(entry.caret, 11);
  EXPECT_EQ(entry.anchor, 11);
  EXPECT_EQ(entry.placeholder, "Type here...");
}

// Inserting "l" at 3 turns "hel|o" into "hello" with the caret at 4. The selection 1 to 4 covers
// "ell", so typing "EY" gives "hEYo" and the caret lands at 1 + 2 = 3. Two bytes typed at once
// count as one change.
TEST_F(EntryTest, TypingInsertsAtTheCaretAndReplacesTheSelection) {
  set_text(entry, "helo");
  entry.caret = entry.anchor = 3;
  EXPECT_TRUE(type("l"));
  EXPECT_EQ(entry.common.text, "hello");
  EXPECT_EQ(entry.caret, 4);
  EXPECT_EQ(entry.anchor, 4);
  select(1, 4);
  EXPECT_TRUE(type("EY"));
  EXPECT_EQ(entry.common.text, "hEYo");
  EXPECT_EQ(entry.caret, 3);
  EXPECT_EQ(changes, 2);
}

// Whether input is consumed and on_change runs follows from the first byte, not from whether the
// text changed: a letter refused by digits_only and a byte refused by max_length still report a
// change, while empty input or a leading control byte does neither.
TEST_F(EntryTest, TypingFilters) {
  struct Case {
    const char* name;
    const char* before;
    unsigned char digits_only;
    int case_mode, max_length;
    const char* typed;
    bool consumed;
    const char* after;
    int changes;
  };
  const Case cases[] = {
      {"digits only refuses a letter", "12", 1, 0, 0, "a", true, "12", 1},
      {"digits only keeps the digits", "12", 1, 0, 0, "3x4", true, "1234", 1},
      {"full at max_length", "123", 0, 0, 3, "4", true, "123", 1},
      {"cut at max_length", "1", 0, 0, 3, "2345", true, "123", 1},
      {"upper case", "", 0, 1, 0, "aB1", true, "AB1", 1},
      {"lower case", "", 0, 2, 0, "aB1", true, "ab1", 1},
      {"nothing typed", "ab", 0, 0, 0, "", false, "ab", 0},
      {"control byte first", "ab", 0, 0, 0, "\t", false, "ab", 0},
      {"later non-printable bytes skipped", "", 0, 0, 0, "a\tb\x7f", true, "ab", 1},
  };
  for (const Case& c : cases) {
    // set_text applies the filters too, so those left by the previous row could alter c.before.
    SetUp();
    changes = 0;
    set_text(entry, c.before);
    entry.digits_only = c.digits_only;
    entry.case_mode = c.case_mode;
    entry.max_length = c.max_length;
    EXPECT_EQ(type(c.typed), c.consumed) << c.name;
    EXPECT_EQ(entry.common.text, c.after) << c.name;
    EXPECT_EQ(changes, c.changes) << c.name;
  }
}

// max_length counts the bytes kept and not those offered: "x9y8z7" with digits only and a limit of
// 2 gives "98". A tab survives here, although typing skips it.
TEST_F(EntryTest, SetTextAppliesTheFiltersWithoutOnChange) {
  struct Case {
    unsigned char digits_only;
    int case_mode, max_length;
    const char* text;
    const char* kept;
  };
  const Case cases[] = {
      {0, 0, 3, "12345", "123"}, {0, 1, 0, "ab1", "AB1"},   {0, 2, 0, "AbC", "abc"},
      {1, 0, 0, "a1b2", "12"},   {1, 0, 2, "x9y8z7", "98"}, {0, 0, 0, "tab\there", "tab\there"},
  };
  for (const Case& c : cases) {
    entry.digits_only = c.digits_only;
    entry.case_mode = c.case_mode;
    entry.max_length = c.max_length;
    // A stale offset shows that set_text recomputes the scroll; the longest text is 8 bytes or 64
    // pixels and fits the room of 184, so 0 is right.
    entry.scroll_x = 77;
    set_text(entry, c.text);
    EXPECT_EQ(entry.common.text, c.kept) << c.text;
    EXPECT_EQ(entry.caret, static_cast<int>(entry.common.text.size()));
    EXPECT_EQ(entry.anchor, entry.caret);
    EXPECT_EQ(entry.scroll_x, 0);
  }
  EXPECT_EQ(changes, 0);
}

// 112 lies midway between 108 and 116 and stays at 0, while 113 is nearer to 116 and gives 1.
// Presses before the first byte or after the last one go to the ends of the text.
TEST_F(EntryTest, NearestCaretToAPress) {
  set_text(entry, "abc");
  struct Case {
    int x, caret;
  };
  // Byte boundaries at 108, 116, 124, 132; ties keep the lower index.
  const Case cases[] = {{100, 0}, {112, 0}, {113, 1}, {120, 1}, {121, 2}, {299, 3}};
  for (const Case& c : cases) {
    EXPECT_TRUE(on_press(entry, c.x, 60, 1)) << c.x;
    EXPECT_EQ(entry.caret, c.caret) << c.x;
    EXPECT_EQ(entry.anchor, c.caret) << c.x;
  }
}

// A press at 117 is nearest to the boundary at 116, index 1, and a drag to 141 is nearest to 140,
// index 4. The press fixes the anchor and the drag moves the caret alone.
TEST_F(EntryTest, DragSelectsFromThePressToThePointer) {
  set_text(entry, "abcdef");
  // Both start cleared, so the press itself has to take the focus and show the caret.
  entry.common.focused = 0;
  entry.caret_on = 0;
  ASSERT_TRUE(on_press(entry, 117, 60, 1));
  EXPECT_EQ(entry.common.focused, 1);
  EXPECT_EQ(entry.caret_on, 1);
  EXPECT_EQ(entry.mouse_selecting, 1);
  on_drag(entry, 141);
  EXPECT_EQ(entry.anchor, 1);
  EXPECT_EQ(entry.caret, 4);
  // Releasing another button is not consumed and leaves the drag running; button 1 ends it, after
  // which a second release has nothing to end.
  EXPECT_FALSE(on_release(entry, 3));
  EXPECT_TRUE(on_release(entry, 1));
  EXPECT_EQ(entry.mouse_selecting, 0);
  on_drag(entry, 108);
  EXPECT_EQ(entry.caret, 4) << "no drag after the release";
  EXPECT_FALSE(on_release(entry, 1));
}

TEST_F(EntryTest, PressRulesAndSelectAllOnClick) {
  set_text(entry, "abcdef");
  EXPECT_FALSE(on_press(entry, 120, 60, 3));
  EXPECT_EQ(entry.mouse_selecting, 0);
  // With this set, the press position no longer matters: the selection runs from 0 to the end,
  // with the caret at 6.
  entry.select_all_on_click = 1;
  ASSERT_TRUE(on_press(entry, 120, 60, 1));
  EXPECT_EQ(entry.anchor, 0);
  EXPECT_EQ(entry.caret, 6);
}

// With a selection, an arrow goes to the end of it on its own side instead of taking a step: Left
// with 2 to 5 selected gives 2, not 4, in whichever direction it was made. The anchor follows the
// caret in each row, so the selection is gone afterwards. A key that can't move any further is
// still consumed.
TEST_F(EntryTest, CaretMovementKeys) {
  struct Case {
    const char* name;
    int anchor, caret;
    unsigned long key;
    int after;
  };
  const Case cases[] = {
      {"Left with a selection goes to its start", 2, 5, keysym::left, 2},
      {"Left with a reversed selection", 5, 2, keysym::left, 2},
      {"Left", 3, 3, keysym::left, 2},
      {"Left at 0", 0, 0, keysym::left, 0},
      {"Right with a selection goes to its end", 5, 2, keysym::right, 5},
      {"Right", 3, 3, keysym::right, 4},
      {"Right at the end", 6, 6, keysym::right, 6},
      {"Home", 2, 4, keysym::home, 0},
      {"End", 2, 4, keysym::end, 6},
  };
  for (const Case& c : cases) {
    set_text(entry, "abcdef");
    select(c.anchor, c.caret);
    EXPECT_TRUE(key(c.key)) << c.name;
    EXPECT_EQ(entry.caret, c.after) << c.name;
    EXPECT_EQ(entry.anchor, c.after) << c.name;
  }
  EXPECT_EQ(changes, 0);
}

// At 3 in "abcdef", BackSpace removes the "c" before the caret and steps back to 2, while Delete
// removes the "d" after it and stays at 3. Over a selection both remove "bcd" and leave the caret
// at 1. With nothing to remove the key is consumed but on_change stays silent, unlike typing that
// a filter refuses.
TEST_F(EntryTest, DeletingKeys) {
  struct Case {
    const char* name;
    int anchor, caret;
    unsigned long key;
    const char* after;
    int caret_after;
    int changes;
  };
  const Case cases[] = {
      {"BackSpace", 3, 3, keysym::backspace, "abdef", 2, 1},
      {"BackSpace at 0", 0, 0, keysym::backspace, "abcdef", 0, 0},
      {"BackSpace over a selection", 4, 1, keysym::backspace, "aef", 1, 1},
      {"Delete", 3, 3, keysym::delete_key, "abcef", 3, 1},
      {"Delete at the end", 6, 6, keysym::delete_key, "abcdef", 6, 0},
      {"Delete over a selection", 1, 4, keysym::delete_key, "aef", 1, 1},
  };
  for (const Case& c : cases) {
    set_text(entry, "abcdef");
    changes = 0;
    select(c.anchor, c.caret);
    EXPECT_TRUE(key(c.key)) << c.name;
    EXPECT_EQ(entry.common.text, c.after) << c.name;
    EXPECT_EQ(entry.caret, c.caret_after) << c.name;
    EXPECT_EQ(entry.anchor, c.caret_after) << c.name;
    EXPECT_EQ(changes, c.changes) << c.name;
  }
}

TEST_F(EntryTest, EnterAndKeypadEnterCallOnEnter) {
  EXPECT_TRUE(key(keysym::return_key));
  EXPECT_TRUE(key(keysym::kp_enter));
  EXPECT_EQ(enters, 2);
  EXPECT_EQ(changes, 0);
}

// Either flag alone is enough to refuse keys, and a refusal returns false with text and caret
// untouched.
TEST_F(EntryTest, KeysNeedFocusAndEnabled) {
  struct Case {
    unsigned char focused, enabled;
  };
  for (Case c : {Case{0, 1}, Case{1, 0}, Case{0, 0}}) {
    SetUp();
    set_text(entry, "abc");
    entry.common.focused = c.focused;
    entry.common.enabled = c.enabled;
    // Shows that a refused key doesn't switch the caret back on.
    entry.caret_on = 0;
    for (unsigned long k : {keysym::return_key, keysym::left, keysym::backspace}) {
      EXPECT_FALSE(key(k));
    }
    EXPECT_FALSE(type("z"));
    EXPECT_EQ(entry.common.text, "abc");
    EXPECT_EQ(entry.caret, 3);
    EXPECT_EQ(entry.caret_on, 0);
    // SetUp keeps the counters, so this sum covers the rows so far as well as the current one.
    EXPECT_EQ(enters + changes, 0);
  }
}

// Refused edits return false here, while a full entry consumes what it refuses. Enter still
// reaches on_enter.
TEST_F(EntryTest, ReadOnlyEntryMovesTheCaretButRefusesEdits) {
  set_text(entry, "abc");
  entry.editable = 0;
  EXPECT_TRUE(key(keysym::home));
  EXPECT_TRUE(key(keysym::return_key));
  EXPECT_FALSE(key(keysym::delete_key));
  EXPECT_FALSE(type("z"));
  EXPECT_EQ(entry.common.text, "abc");
  EXPECT_EQ(enters, 1);
}

// Caret and anchor stand at 6 while the text is cut to 2 bytes. BackSpace first brings them back
// to 2, then removes the "b" and leaves the caret at 1; unclamped, the edit would index past the
// end of the string.
TEST_F(EntryTest, IndicesLeftStaleByADirectTextChangeAreClamped) {
  set_text(entry, "abcdef");
  entry.common.text = "ab";  // the owner may write the field directly
  EXPECT_TRUE(key(keysym::backspace));
  EXPECT_EQ(entry.common.text, "a");
  EXPECT_EQ(entry.caret, 1);
}

TEST_F(EntryTest, EndOnALongTextScrollsTheCaretToTheRightEdge) {
  set_text(entry, std::string(30, 'w'));  // 240 px in a room of 184
  EXPECT_EQ(entry.scroll_x, 56) << "set_text brings the end into view";
  ASSERT_TRUE(key(keysym::home));
  EXPECT_EQ(entry.scroll_x, 0);
  ASSERT_TRUE(key(keysym::end));
  EXPECT_EQ(entry.scroll_x, 240 - 184);
  TextMetrics m = fallback_metrics();
  // The caret's place in the window is 108 + 240 - 56 = 292, exactly the right end of the room.
  EXPECT_EQ(entry_origin(entry, m) + prefix_width(entry, entry.caret, m) - entry.scroll_x,
            108 + 184);
}

TEST_F(EntryTest, DrawnBytesRespectTheThreePixelMargins) {
  // The margins are x > left + 3 = 103 for a byte's right edge and x < right - 3 = 297
  // for its left edge; a byte partly inside them is drawn whole.
  set_text(entry, std::string(40, 'w'));
  struct Case {
    int scroll_x;
    int first, first_x, last, last_x;
  };
  // Byte k starts at 108 - scroll_x + 8k. With 13 that is 95 + 8k, so byte 1 starts at 103 and
  // byte 25 at 295; with 0, byte 23 starts at 292 and byte 24 would start at 300, beyond the
  // margin.
  const Case cases[] = {
      {13, 1, 103, 25, 295},  // byte 0 spans 95..103: its right edge touches the margin
      {3, 0, 105, 23, 289},  // byte 24 would start at 297
      {0, 0, 108, 23, 292},
  };
  TextMetrics m = fallback_metrics();
  for (const Case& c : cases) {
    // Written after set_text, which had scrolled the 320-pixel text to its own end.
    entry.scroll_x = c.scroll_x;
    std::vector<EntryGlyph> glyphs = entry_glyphs(entry, m);
    ASSERT_FALSE(glyphs.empty());
    EXPECT_EQ(glyphs.front().index, c.first) << c.scroll_x;
    EXPECT_EQ(glyphs.front().x, c.first_x) << c.scroll_x;
    EXPECT_EQ(glyphs.back().index, c.last) << c.scroll_x;
    EXPECT_EQ(glyphs.back().x, c.last_x) << c.scroll_x;
  }
}

TEST_F(EntryTest, SelectionFillStaysInsideTheField) {
  TextMetrics m = fallback_metrics();
  set_text(entry, "abcdef");
  select(1, 4);
  // The fill starts one byte after the origin, 108 + 8, and covers three bytes of 8 pixels.
  EntrySpan span = entry_selection_span(entry, m);
  EXPECT_TRUE(span.shown);
  EXPECT_EQ(span.x, 116);
  EXPECT_EQ(span.width, 24);

  // Anchor scrolled far out on the left: the fill starts at the margin, not over the
  // widgets left of the field.
  set_text(entry, std::string(60, 'w'));  // scroll_x = 480 - 184
  // The anchor now lies at 108 - 296 = -188, far left of the field, while the caret stays at 292.
  // The fill is cut to start at 103 and so is 189 wide.
  entry.anchor = 0;
  span = entry_selection_span(entry, m);
  EXPECT_EQ(span.x, 103);
  EXPECT_EQ(span.width, 108 + 184 - 103);

  entry.caret = entry.anchor;
  EXPECT_FALSE(entry_selection_span(entry, m).shown) << "no selection";
  entry.scroll_x = 0;
  select(0, 3);
  // Losing the focus alone doesn't hide the selection; that takes hide_selection_unfocused as
  // well.
  entry.common.focused = 0;
  EXPECT_TRUE(entry_selection_span(entry, m).shown);
  entry.hide_selection_unfocused = 1;
  EXPECT_FALSE(entry_selection_span(entry, m).shown);
}

// Just the drawn glyph is replaced: indices and positions are those of the plain text, which stays
// in the entry. With reveal set the real bytes are drawn although password is still on.
TEST_F(EntryTest, PasswordDrawsStarsAtTheRealPositions) {
  set_text(entry, "pw1");
  entry.password = 1;
  TextMetrics m = fallback_metrics();
  std::vector<EntryGlyph> glyphs = entry_glyphs(entry, m);
  ASSERT_EQ(glyphs.size(), 3u);
  for (size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(glyphs[k].glyph, '*');
    EXPECT_EQ(glyphs[k].x, 108 + 8 * static_cast<int>(k));
  }
  entry.reveal = 1;
  EXPECT_EQ(entry_glyphs(entry, m)[1].glyph, 'w');
}

// Centring takes half of the free 152 pixels and right alignment takes all of them. The
// out-of-range -1 behaves like left.
TEST_F(EntryTest, AlignmentMovesTheOrigin) {
  TextMetrics m = fallback_metrics();
  set_text(entry, "abcd");  // free = 200 - 16 - 32 = 152
  struct Case {
    int align, origin;
  };
  for (Case c : {Case{0, 108}, Case{1, 108 + 76}, Case{2, 108 + 152}, Case{-1, 108}}) {
    entry.align = c.align;
    EXPECT_EQ(entry_origin(entry, m), c.origin) << c.align;
  }
  // If alignment applied here, the origin would move by the whole room to 108 + 184 = 292.
  set_text(entry, "");
  entry.align = 2;
  EXPECT_EQ(entry_origin(entry, m), 108) << "an empty text is not aligned";
}

// The plain inset is read before RoundedOn is declared, because rounding stays on from there to
// the end of the scope. 16 x 0.9 is 14.4, which rounds to 14.
TEST_F(EntryTest, InsetFollowsTheRoundedLook) {
  EXPECT_EQ(entry_inset(), 8);
  RoundedOn rounded;
  EXPECT_EQ(entry_inset(), 14);  // lround(16 x 0.9)
}

}  // namespace
