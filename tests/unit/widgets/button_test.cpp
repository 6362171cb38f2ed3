/*
 * Drives a button through its press, release and key handlers and checks when it clicks and
 * whether it consumes the event. A press with mouse button 1 sets the focus and the pressed flag;
 * the matching release ends the press wherever it happens, and clicks only if it hits the button.
 * A click fills the mailbox of click_pending and clicked_id when command_id is not 0, and then
 * calls on_click.
 */
#include <gtest/gtest.h>

#include "tests/unit/widgets/widget_test_support.h"
#include "toolkit/widgets/button.h"
#include "toolkit/widgets/keysyms.h"

namespace {

// A 220 x 34 button at (100, 50) that counts its clicks.
class ButtonTest : public ::testing::Test {
 protected:
  // Replaces the whole button, so the callback has to be bound again. The count is reset as well,
  // because KeyboardActivation calls this once per case within one test.
  void SetUp() override {
    button = make_button(nullptr, 0, 0, nullptr, nullptr, 100, 50, 220, 34);
    clicks = 0;
    button.on_click = [this] { ++clicks; };
  }
  Button button;
  int clicks = 0;
};

TEST_F(ButtonTest, PressAndReleaseInsideClicksOnce) {
  EXPECT_TRUE(on_press(button, 150, 60, 1));
  EXPECT_EQ(button.pressed, 1);
  EXPECT_EQ(button.common.focused, 1);
  EXPECT_EQ(clicks, 0);
  // The box runs from 100 to 100 + 220 = 320 and from 50 to 50 + 34 = 84, and both ends belong to
  // it.
  EXPECT_TRUE(on_release(button, 320, 84, 1));  // the closed box's far corner
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(button.pressed, 0);
  EXPECT_FALSE(on_release(button, 150, 60, 1)) << "no press left to end";
  EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonTest, ReleaseOutsideEndsThePressWithoutAClick) {
  ASSERT_TRUE(on_press(button, 150, 60, 1));
  // Consumed although it misses: a held press owns its release.
  EXPECT_TRUE(on_release(button, 10, 10, 1));
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(button.pressed, 0);
  EXPECT_EQ(button.common.focused, 1) << "the focus ring stays";
}

TEST_F(ButtonTest, OtherMouseButtonsAreNotConsumed) {
  EXPECT_FALSE(on_press(button, 150, 60, 3));
  EXPECT_EQ(button.common.focused, 0);
  EXPECT_EQ(button.pressed, 0);

  // With button 1 held, the release of another button must neither end the press nor click.
  ASSERT_TRUE(on_press(button, 150, 60, 1));
  EXPECT_FALSE(on_release(button, 150, 60, 3));
  EXPECT_EQ(button.pressed, 1);
  EXPECT_EQ(clicks, 0);
}

TEST_F(ButtonTest, DisabledWhileHeldStillFiresOnAnInsideRelease) {
  ASSERT_TRUE(on_press(button, 150, 60, 1));
  button.common.enabled = 0;
  // The enabled flag does not count at the release, unlike the visible flag in the next test.
  EXPECT_TRUE(on_release(button, 150, 60, 1));
  EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonTest, HiddenWhileHeldEndsThePressWithoutAClick) {
  ASSERT_TRUE(on_press(button, 150, 60, 1));
  button.common.visible = 0;
  // The point is inside the box, but a hidden button is not hit; the release is still consumed
  // because it ends the press.
  EXPECT_TRUE(on_release(button, 150, 60, 1));
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(button.pressed, 0);
}

TEST_F(ButtonTest, RoundedCornerMissesAndEndsThePressWithoutAClick) {
  RoundedOn rounded;
  // 220 x 34: radius lround(16 x 0.5) = 8, so (left + 1, top + 1) is cut away.
  EXPECT_FALSE(on_press(button, 101, 51, 1));
  EXPECT_EQ(button.common.focused, 0);
  ASSERT_TRUE(on_press(button, 200, 60, 1));
  EXPECT_TRUE(on_release(button, 101, 51, 1));
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(button.pressed, 0);
}

TEST_F(ButtonTest, KeyboardActivation) {
  struct Case {
    const char* name;
    unsigned char focused, enabled;
    unsigned long key;
    bool consumed;
  };
  // A consumed key and a click go together, so one flag gives both expectations. Keypad Enter does
  // not count as Return.
  const Case cases[] = {
      {"Return", 1, 1, keysym::return_key, true},
      {"space", 1, 1, keysym::space, true},
      {"keypad Enter", 1, 1, keysym::kp_enter, false},
      {"a letter", 1, 1, 'a', false},
      {"Return unfocused", 0, 1, keysym::return_key, false},
      {"space unfocused", 0, 1, keysym::space, false},
      {"Return disabled", 1, 0, keysym::return_key, false},
  };
  for (const Case& c : cases) {
    SetUp();
    button.common.focused = c.focused;
    button.common.enabled = c.enabled;
    EXPECT_EQ(on_key(button, c.key), c.consumed) << c.name;
    EXPECT_EQ(clicks, c.consumed ? 1 : 0) << c.name;
  }
}

TEST_F(ButtonTest, CommandIdMailbox) {
  button.common.focused = 1;
  ASSERT_TRUE(on_key(button, keysym::return_key));
  EXPECT_EQ(button.click_pending, 0) << "command_id 0 never posts";
  EXPECT_EQ(button.clicked_id, 0);

  button.command_id = 42;
  bool posted_before_callback = false;
  // Records the mailbox as the callback sees it, since a callback may want to read the posted ID.
  button.on_click = [&] { posted_before_callback = button.click_pending == 1; };
  ASSERT_TRUE(on_press(button, 150, 60, 1));
  ASSERT_TRUE(on_release(button, 150, 60, 1));
  EXPECT_EQ(button.click_pending, 1);
  EXPECT_EQ(button.clicked_id, 42);
  EXPECT_TRUE(posted_before_callback);
}

TEST_F(ButtonTest, EmptyCallbackIsSkipped) {
  button.on_click = nullptr;
  button.common.focused = 1;
  // Consumed means that the button took the key, not that a callback was there to run.
  EXPECT_TRUE(on_key(button, keysym::space));
}

}  // namespace
