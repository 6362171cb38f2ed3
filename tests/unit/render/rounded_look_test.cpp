/*
 * Pins down the corner radius and text inset numbers, the hit test for cut corners, and the switch
 * that turns rounding on. The first tests are tables over plain functions. The later ones change
 * process-wide state, the look behind rounded_look() and the QUILLKIT_ROUNDED variable, and put
 * the look back through RoundingOn, RoundingOff or the RoundedLookSwitch fixture.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "tests/unit/render/render_x.h"
#include "toolkit/render/rounded_look.h"
#include "toolkit/render/theme.h"

namespace {

// One table row for both radius tests. A small font height fh counts as 16: 13 gives 16 x 0.5 = 8,
// just as 0 does.
struct RadiusCase {
  int w, h, fh;
  int expected;
};

TEST(AdaptiveRadius, FollowsSizeAndFont) {
  const std::vector<RadiusCase> cases = {
      {300, 20, 0, 10},    // 16 x 1.1 = 17.6 -> 18, limited to 20 / 2
      {40, 10, 0, 5},      // 16 x 0.5 = 8, limited to 5
      {100, 100, 50, 44},  // min(50, 40) x 1.1
      {180, 34, 13, 8},    // a button
      {920, 175, 13, 18},  // the graph panel
      {55, 34, 13, 8},     // an entry
      {299, 89, 0, 8},     // just below both large thresholds
      {100, 90, 0, 18},    // height threshold reached
      {1, 1, 0, 0},
  };
  for (const RadiusCase& c : cases) {
    EXPECT_EQ(adaptive_radius(c.w, c.h, c.fh), c.expected) << c.w << "x" << c.h << " fh " << c.fh;
  }
}

TEST(ButtonRadius, NeverUsesTheLargeScale) {
  // The panel that gets 18 above gets 8 here; font height 30 gives 30 x 0.5 = 15, still under the
  // limit 34 / 2 = 17.
  const std::vector<RadiusCase> cases = {
      {180, 34, 13, 8}, {920, 175, 13, 8}, {180, 34, 30, 15}, {20, 10, 0, 5}, {0, 10, 0, 0},
  };
  for (const RadiusCase& c : cases) {
    EXPECT_EQ(button_radius(c.w, c.h, c.fh), c.expected) << c.w << "x" << c.h << " fh " << c.fh;
  }
}

TEST(RoundedTextInset, ScalesTheRadiusDownByTheInsetFactor) {
  EXPECT_EQ(rounded_text_inset(13), 14);  // 16 x 0.9 = 14.4
  EXPECT_EQ(rounded_text_inset(30), 27);
  EXPECT_EQ(rounded_text_inset(60), 36);  // font height capped at 40
}

struct HitCase {
  int px, py;
  bool inside;
};

TEST(PointInRounded, CornersAreCutOnlyWithRoundingOn) {
  // Radius 8 on the box (0, 0)-(100, 30).
  const std::vector<HitCase> rounded = {
      {0, 0, false}, {2, 2, false}, {4, 4, true},   {8, 8, true},  {50, 0, true},
      {101, 10, false}, {100, 30, false}, {98, 28, false}, {0, 15, true}, {-1, 15, false},
  };
  {
    // The block ends this scope before RoundingOff below saves the look.
    RoundingOn on;
    for (const HitCase& c : rounded) {
      EXPECT_EQ(point_in_rounded(c.px, c.py, 0, 0, 100, 30, 8), c.inside)
          << "rounding on (" << c.px << ", " << c.py << ")";
    }
    EXPECT_TRUE(point_in_rounded(0, 0, 0, 0, 100, 30, 0)) << "radius 0 keeps square corners";
  }
  RoundingOff off;
  for (const HitCase& c : rounded) {
    // The table's inside flags hold for cut corners, so the plain box is worked out here.
    const bool in_box = c.px >= 0 && c.px <= 100 && c.py >= 0 && c.py <= 30;
    EXPECT_EQ(point_in_rounded(c.px, c.py, 0, 0, 100, 30, 8), in_box)
        << "rounding off (" << c.px << ", " << c.py << ")";
  }
}

class RoundedLookSwitch : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = rounded_look();
    // Copied into a string because a later setenv may invalidate the pointer; an empty optional
    // means unset, which differs from set to an empty string.
    if (const char* v = std::getenv("QUILLKIT_ROUNDED")) saved_env_ = v;
    rounded_look() = RoundedLook{};
    dark_.dark = true;
    light_.dark = false;
  }
  void TearDown() override {
    rounded_look() = saved_;
    if (saved_env_) {
      setenv("QUILLKIT_ROUNDED", saved_env_->c_str(), 1);
    } else {
      unsetenv("QUILLKIT_ROUNDED");
    }
  }
  static Theme make_theme(bool dark) {
    Theme theme{"test", "Test", "a test theme", dark, {}};
    theme.palette.colors[role::background] = Rgb{13, 17, 23};
    return theme;
  }

  RoundedLook saved_;
  std::optional<std::string> saved_env_;
  Theme dark_ = make_theme(true);
  Theme light_ = make_theme(false);
};

TEST_F(RoundedLookSwitch, NoThemeKeepsRoundingOff) {
  unsetenv("QUILLKIT_ROUNDED");
  apply_rounded_look(nullptr);
  EXPECT_FALSE(rounded_active());
}

TEST_F(RoundedLookSwitch, ThemeSetsShadowAndBackdrop) {
  unsetenv("QUILLKIT_ROUNDED");
  apply_rounded_look(&dark_);
  EXPECT_TRUE(rounded_active());
  EXPECT_DOUBLE_EQ(rounded_look().shadow_opacity, 0.45);
  EXPECT_EQ(rounded_look().backdrop, (Rgb{13, 17, 23}));
  // Start from the defaults again, so the dark theme's values can't stand in for the light one's.
  rounded_look() = RoundedLook{};
  apply_rounded_look(&light_);
  EXPECT_DOUBLE_EQ(rounded_look().shadow_opacity, 0.18);
}

TEST_F(RoundedLookSwitch, EnvironmentSaysOffOnlyWithZeroOrOff) {
  struct Case {
    const char* value;
    bool active;
  };
  // The match is exact: OFF and the empty string leave rounding on.
  const std::vector<Case> cases = {
      {"0", false}, {"off", false}, {"1", true}, {"yes", true}, {"OFF", true}, {"", true},
  };
  for (const Case& c : cases) {
    rounded_look() = RoundedLook{};
    setenv("QUILLKIT_ROUNDED", c.value, 1);
    apply_rounded_look(&dark_);
    EXPECT_EQ(rounded_active(), c.active) << "QUILLKIT_ROUNDED=" << c.value;
  }
}

TEST_F(RoundedLookSwitch, EnvironmentIsReadAgainAtEveryDraw) {
  unsetenv("QUILLKIT_ROUNDED");
  apply_rounded_look(&dark_);
  // No apply_rounded_look follows, so rounded_active has to look at the variable itself.
  setenv("QUILLKIT_ROUNDED", "off", 1);
  EXPECT_FALSE(rounded_active());
  unsetenv("QUILLKIT_ROUNDED");
  EXPECT_TRUE(rounded_active());
}

}  // namespace
