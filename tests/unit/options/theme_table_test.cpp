/*
 * Pins the theme table: its ids, their order and dark flags, a sample of palette colours, and the
 * exact matching done by find_theme. Adding, moving or recolouring a theme may need the expected
 * values here changed along with it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolkit/render/theme.h"

namespace {

TEST(ThemeTable, IdsAndDarkFlagsInListingOrder) {
  const std::vector<std::string> ids = {"github-dark",  "one-dark",         "dracula",
                                        "monokai",      "tokyo-night",      "catppuccin-mocha",
                                        "nord",         "solarized-dark",   "gruvbox-dark",
                                        "github-light", "catppuccin-latte", "solarized-light"};
  ASSERT_EQ(all_themes().size(), ids.size());
  for (size_t i = 0; i < ids.size(); ++i) {
    EXPECT_EQ(all_themes()[i].id, ids[i]);
    // Indexes 0 to 8 are the nine dark themes, 9 to 11 the three light ones.
    EXPECT_EQ(all_themes()[i].dark, i <= 8) << ids[i];
  }
}

TEST(ThemeTable, ColoursSpotChecked) {
  struct Spot {
    const char* id;
    int role;
    Rgb expected;
  };
  const std::vector<Spot> spots = {
      {"github-dark", role::background, {0x0d, 0x11, 0x17}},
      {"nord", role::surface, {0x3b, 0x42, 0x52}},
      {"dracula", role::selection, {0x44, 0x47, 0x5a}},
      {"dracula", role::border, {0x44, 0x47, 0x5a}},
      {"monokai", role::muted, {0xa5, 0x9f, 0x85}},
      {"tokyo-night", role::green, {0x9e, 0xce, 0x6a}},
      {"gruvbox-dark", role::orange, {0xfe, 0x80, 0x19}},
      {"github-light", role::accent, {0x09, 0x69, 0xda}},
      {"catppuccin-latte", role::foreground, {0x4c, 0x4f, 0x69}},
      {"solarized-light", role::green_alt, {0x6b, 0x7f, 0x00}},
      {"solarized-light", role::extra, {0xd3, 0x36, 0x82}},
  };
  for (const Spot& spot : spots) {
    const Theme* theme = find_theme(spot.id);
    // Stops before a null theme is dereferenced.
    ASSERT_NE(theme, nullptr) << spot.id;
    EXPECT_EQ(theme->palette[spot.role], spot.expected) << spot.id << " role " << spot.role;
  }
}

TEST(FindTheme, MatchesTheWholeIdExactly) {
  // A lookup returns the table's own entry, not a copy, so themes can be compared by address.
  EXPECT_EQ(find_theme("github-dark"), &all_themes()[0]);
  EXPECT_EQ(find_theme("solarized-light"), &all_themes()[11]);
  // The misses cover wrong case, a trailing space, a shorter prefix, an empty id and a longer word
  // that starts like a valid id.
  for (const char* miss : {"GitHub-Dark", "github-dark ", "github", "", "github-darker"}) {
    EXPECT_EQ(find_theme(miss), nullptr) << "'" << miss << "'";
  }
}

}  // namespace
