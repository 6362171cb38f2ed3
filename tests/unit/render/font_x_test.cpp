/*
 * Tests fonts from loading to drawn text: styles get a font by name with fallbacks, widths are
 * measured and cached per font, texts are shortened to the room they have, and captions are
 * centred. Results are compared with Xlib's own measurements, with the pointers the font cache
 * returns and with the number of requests sent. Most tests use the shared display and its fonts,
 * while the last needs a connection to a server that has none.
 */
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <string>
#include <vector>

#include "tests/support/xvfb_server.h"
#include "tests/unit/render/render_x.h"
#include "toolkit/render/fitted_text.h"
#include "toolkit/render/font_cache.h"
#include "toolkit/render/style.h"
#include "toolkit/render/text_width.h"

namespace {

// A pattern for a font 13 pixels high; the rest is left to the server by the wildcard.
const char* const app_font = "-misc-fixed-medium-r-normal--13-*";

// Sets just the connection and screen. The style list starts empty, so the tests can tell from its
// size whether add_style added anything.
StyleSet style_set(Display* d) {
  StyleSet set;
  set.display = d;
  set.screen = DefaultScreen(d);
  return set;
}

// The first colour is the fill and the last the text, followed by the corner radius of 6. Tests
// vary just the name and the font.
void add_test_style(StyleSet& set, const std::string& name, const std::string& font) {
  add_style(set, name, Rgb{225, 225, 225}, Rgb{120, 120, 120}, Rgb{60, 60, 60}, Rgb{20, 20, 20}, 6,
            1, font);
}

TEST(AddStyle, KeepsColoursAndLoadsTheNamedFont) {
  Display* d = shared_test_display();
  ASSERT_NE(d, nullptr);
  StyleSet set = style_set(d);
  add_test_style(set, "default", app_font);
  ASSERT_EQ(set.styles.size(), 1u);
  const Style& style = set.styles[0];
  EXPECT_EQ(style.name, "default");
  EXPECT_TRUE(style.has_rgb);
  EXPECT_EQ(style.fill_rgb, (Rgb{225, 225, 225}));
  EXPECT_EQ(style.text_rgb, (Rgb{20, 20, 20}));
  EXPECT_EQ(style.corner_radius, 6);
  ASSERT_NE(style.font, nullptr);
  EXPECT_EQ(font_height(style.font), 13);
  // Comparing pointers, not names, shows that the style holds the cache's own entry rather than a
  // second copy of the font.
  EXPECT_EQ(style.font, load_font(d, app_font)) << "loaded through the font cache";
}

TEST(AddStyle, MissingFontFallsBackToFixed) {
  Display* d = shared_test_display();
  ASSERT_NE(d, nullptr);
  StyleSet set = style_set(d);
  add_test_style(set, "default", "-nobody-nofont-medium-r-normal--99-*");
  ASSERT_EQ(set.styles.size(), 1u);
  EXPECT_NE(set.styles[0].font, nullptr);
  // The style must hold the same cached font that a direct request for "fixed" returns.
  EXPECT_EQ(set.styles[0].font, load_font(d, "fixed"));
}

TEST(LoadFont, FailuresAreNotStoredAndEmptyNamesNotAsked) {
  Display* d = shared_test_display();
  ASSERT_NE(d, nullptr);
  // Loading a font sends at least one request, so an unchanged serial number proves the empty name
  // was turned away on the client side.
  const unsigned long before_empty = XNextRequest(d);
  EXPECT_EQ(load_font(d, ""), nullptr);
  EXPECT_EQ(XNextRequest(d), before_empty);

  EXPECT_EQ(load_font(d, "-nobody-nofont-bold-r-normal--1-*"), nullptr);
  const unsigned long before_retry = XNextRequest(d);
  EXPECT_EQ(load_font(d, "-nobody-nofont-bold-r-normal--1-*"), nullptr);
  EXPECT_GT(XNextRequest(d), before_retry) << "a failed load is asked for again";
}

TEST(TextWidth, MeasuresWithTheFontAndCachesPerFont) {
  Display* d = shared_test_display();
  ASSERT_NE(d, nullptr);
  const LoadedFont* narrow = load_font(d, app_font);
  const LoadedFont* wide = load_font(d, "-misc-fixed-medium-r-normal--20-*");
  ASSERT_NE(narrow, nullptr);
  ASSERT_NE(wide, nullptr);
  const std::string text = "temperature 42";
  // Measured by Xlib directly, so the expected width does not depend on the cache under test.
  const int expected = XTextWidth(static_cast<XFontStruct*>(narrow->xfont), text.data(), int(text.size()));
  EXPECT_EQ(text_width(narrow, text), expected);
  EXPECT_EQ(text_width(narrow, text), expected);
  // The key joins the font's id and the text. Without the id, the wide font below would get the
  // narrow font's width.
  EXPECT_EQ(text_width_cache().find(text_width_key(narrow->fid, text)), expected);
  EXPECT_NE(text_width(wide, text), expected) << "equal strings in another font are measured anew";
}

// The fit a reader would compute by hand: drop bytes until the text and its dots fit.
std::string fit_by_hand(XFontStruct* font, const std::string& text, int avail) {
  auto width = [font](const std::string& s) { return XTextWidth(font, s.data(), int(s.size())); };
  if (width(text) <= avail) return text;
  // Where even the dots are too wide, the text is cut without them. If not one byte fits then, the
  // result is empty.
  const bool dots = width("...") <= avail;
  // Going down from the full length makes the first hit the longest. With 6 pixels a byte and 40
  // of room, the dots take 18 and three bytes another 18, which is 36; a fourth byte would make
  // 42.
  for (std::size_t n = text.size(); n > 0; --n) {
    const std::string candidate = text.substr(0, n) + (dots ? "..." : "");
    if (width(candidate) <= avail) return candidate;
  }
  return dots ? "..." : "";
}

// Hovering the chart fits a new read-out (one value per series) on every motion: the cache
// must stay small however many texts are fitted, and the fits stay exact.
TEST(FitText, ManyDistinctTextsLeaveTheCacheSmall) {
  Display* d = shared_test_display();
  ASSERT_NE(d, nullptr);
  const LoadedFont* font = load_font(d, app_font);
  ASSERT_NE(font, nullptr);
  Style style;
  style.font = font;
  struct Case {
    int series;    // values in each text
    int avail;     // pixels of room
    std::size_t most_new_entries;  // per 1,000 texts
  };
  const std::vector<Case> cases = {
      {1, 40, 1001},  // short texts: each whole text may be kept, never its shortened forms
      {32, 200, 1},   // long read-outs: only the dots are kept
      {32, 10, 1},    // not even the dots fit
  };
  for (const Case& c : cases) {
    // Emptied for each case, so the size checked after the loop counts the entries of this case
    // alone.
    text_width_cache().clear();
    for (int i = 0; i < 1000; ++i) {
      // Starting with i makes the 1,000 texts distinct, so each one could add its own entry. The
      // limit of 1001 is those texts plus the dots.
      std::string text = std::to_string(i) + "  v=" + std::to_string(40 + i % 7);
      for (int s = 1; s < c.series; ++s) text += "  zone" + std::to_string(s) + " " + std::to_string(i * s);
      ASSERT_EQ(fit_text(style, text, c.avail),
                fit_by_hand(static_cast<XFontStruct*>(font->xfont), text, c.avail))
          << text << " in " << c.avail;
    }
    EXPECT_LE(text_width_cache().size(), c.most_new_entries)
        << c.series << " series in " << c.avail << " pixels";
  }
}

TEST(DrawFittedText, DrawsOnlyWithAFontTextAndRoom) {
  Display* d = shared_test_display();
  ASSERT_NE(d, nullptr);
  RoundingOff off;
  const Window w = map_test_window(d, 0, 0, 300, 100);
  GC gc = DefaultGC(d, DefaultScreen(d));
  Style style;
  style.font = load_font(d, app_font);
  style.text_color = BlackPixel(d, DefaultScreen(d));
  ASSERT_NE(style.font, nullptr);
  // Copied after the font and colour are set, so the missing font is the only difference between
  // the two styles.
  Style fontless = style;
  fontless.font = nullptr;

  struct Case {
    const char* what;
    const Style* style;
    int right;
    const char* text;
    bool draws;
  };
  const std::vector<Case> cases = {
      {"caption", &style, 200, "Sample now", true},
      {"no font", &fontless, 200, "Sample now", false},
      {"no text", &style, 200, "", false},
      {"no room inside the inset", &style, 24, "Sample now", false},
  };
  for (const Case& c : cases) {
    // Each case is judged by whether it sent requests, and the one that draws is also the one
    // whose ink is examined below.
    const unsigned long before = XNextRequest(d);
    draw_fitted_text(d, w, gc, *c.style, 20, 20, c.right, 54, c.text);
    EXPECT_EQ(XNextRequest(d) > before, c.draws) << c.what;
  }
  XSync(d, False);
  // Centred: the caption starts half the spare room in.
  const int start = 20 + (180 - text_width(style.font, "Sample now")) / 2;
  bool ink_left_of_start = false, ink_at_start = false;
  for (int y = 20; y < 54; ++y) {
    for (int x = 20; x < start; ++x) ink_left_of_start |= pixel_at(d, w, x, y) == 0;
    // Searches six columns instead of one, because a glyph's first inked column can lie a little
    // to the right of where its text starts.
    for (int x = start; x < start + 6; ++x) ink_at_start |= pixel_at(d, w, x, y) == 0;
  }
  EXPECT_FALSE(ink_left_of_start);
  EXPECT_TRUE(ink_at_start);
  XDestroyWindow(d, w);
}

TEST(AddStyle, NoFontAtAllIsReportedAndAddsNothing) {
  // Never closed: the toolkit's font cache is keyed by the connection.
  static Display* fresh = XvfbServer::shared_without_fonts().open_display();
  ASSERT_NE(fresh, nullptr);
  // A precondition: if "fixed" could be loaded, the fallback would succeed and the cases below
  // would test nothing.
  ASSERT_EQ(XLoadQueryFont(fresh, "fixed"), nullptr) << "the server still finds fonts";

  struct Case {
    std::string font;
    std::string message;
  };
  // The message lists the names in the order they are tried, and an empty name is left out of it.
  const std::vector<Case> cases = {
      {app_font,
       "Failed to load any font (tried: -misc-fixed-medium-r-normal--13-*, fixed, helvetica)\n"},
      {"", "Failed to load any font (tried: fixed, helvetica)\n"},
  };
  for (const Case& c : cases) {
    StyleSet set = style_set(fresh);
    // Capturing starts just before the call and ends when the text is fetched, so the comparison
    // sees the output of this one add_style.
    testing::internal::CaptureStdout();
    add_test_style(set, "default", c.font);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.message);
    EXPECT_TRUE(set.styles.empty());
  }
}

}  // namespace
