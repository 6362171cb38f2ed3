/*
 * Checks colour arithmetic against worked values, then how colours become X pixels and how often
 * the server is asked for them. The allocation tests count requests around a call: one means the
 * server was asked, none means the answer came from the client side. Because cached colours last
 * as long as the process, those tests take a new colour from fresh_colour. The environment switch
 * is tested in child processes that return their request count as the exit code.
 */
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "tests/unit/render/render_x.h"
#include "toolkit/render/color.h"
#include "toolkit/render/rounded_look.h"

namespace {

// Wrapping the call in a lambda lets functions with different parameters share one table.
struct ArithmeticCase {
  const char* what;
  std::function<int()> op;
  int expected;
};

// Most rows sit on a rounding edge. Halves go away from zero: mix(10, 20, 0.25) is 12.5 and gives
// 13. over truncates instead: 100 x 2 / 255 is 0.78 and gives 0. unpremultiply(220, 0.75, 0.8) is
// 220 x 0.75 / 0.8 = 206.25, so 206.
TEST(ColourArithmetic, WorkedValuesAndRounding) {
  const std::vector<ArithmeticCase> cases = {
      {"lighten(200, 0.07)", [] { return lighten(200, 0.07); }, 204},
      {"darken(200, 0.05)", [] { return darken(200, 0.05); }, 190},
      {"darken(200, 0.22)", [] { return darken(200, 0.22); }, 156},
      {"over(255, 0, 128)", [] { return over(255, 0, 128); }, 128},
      {"over(0, 255, 128)", [] { return over(0, 255, 128); }, 127},
      {"over truncates", [] { return over(100, 0, 2); }, 0},
      {"over opaque", [] { return over(17, 200, 255); }, 17},
      {"mix halfway up", [] { return mix(0, 1, 0.5); }, 1},
      {"mix halfway down", [] { return mix(1, 0, 0.5); }, 1},
      {"mix 12.5", [] { return mix(10, 20, 0.25); }, 13},
      {"darken 4.5", [] { return darken(5, 0.1); }, 5},
      {"lighten 254.5", [] { return lighten(254, 0.5); }, 255},
      {"unpremultiply 1.5", [] { return unpremultiply(3, 0.5, 1.0); }, 2},
      {"unpremultiply", [] { return unpremultiply(220, 0.75, 0.8); }, 206},
      {"round 2.5", [] { return round_half_away(2.5); }, 3},
      {"round -2.5", [] { return round_half_away(-2.5); }, -3},
      {"round -0.4", [] { return round_half_away(-0.4); }, 0},
  };
  for (const ArithmeticCase& c : cases) EXPECT_EQ(c.op(), c.expected) << c.what;
}

TEST(ColourArithmetic, RgbOverloadsWorkPerChannel) {
  // The zero channel rises by 255 x 0.07 = 17.85 to 18, while 255 has no room left and stays.
  EXPECT_EQ(lighten(Rgb{200, 0, 255}, 0.07), (Rgb{204, 18, 255}));
  EXPECT_EQ(darken(Rgb{200, 100, 0}, 0.05), (Rgb{190, 95, 0}));
  EXPECT_EQ(mix(Rgb{0, 100, 255}, Rgb{255, 0, 255}, 0.5), (Rgb{128, 50, 255}));
}

// A colour no earlier call in this process asked for, so the cache cannot know it.
Rgb fresh_colour() {
  // Raised before use, so the first colour is 0x10, 0x20, 0x31. Static, so tests in one process
  // never share a colour.
  static int next = 0x102030;
  ++next;
  return Rgb{next >> 16 & 0xff, next >> 8 & 0xff, next & 0xff};
}

// Requests the statement sent, counted by the connection's sequence numbers.
template <typename Body>
unsigned long requests_made(Display* display, Body body) {
  unsigned long before = XNextRequest(display);
  body();
  return XNextRequest(display) - before;
}

TEST(AllocColor, SameColourAsksTheServerOnce) {
  Display* d = shared_test_display();
  ASSERT_NE(d, nullptr);
  const int screen = DefaultScreen(d);
  const Rgb c = fresh_colour();
  uint32_t first = 0, second = 0;
  EXPECT_EQ(requests_made(d, [&] { first = alloc_color(d, screen, c); }), 1u);
  EXPECT_EQ(requests_made(d, [&] { second = alloc_color(d, screen, c); }), 0u);
  EXPECT_EQ(first, second);
  // Black is what alloc_color returns on failure, so this rules out two equal failures passing as
  // a cache hit.
  EXPECT_NE(first, uint32_t(BlackPixel(d, screen)));
}

TEST(AllocColor, EachConnectionHasItsOwnEntries) {
  Display* a = shared_test_display();
  ASSERT_NE(a, nullptr);
  // A second connection to a server for the same process. It is static and stays open until the
  // process ends.
  static Display* b = XOpenDisplay(display_for_children().c_str());
  ASSERT_NE(b, nullptr);
  const Rgb c = fresh_colour();
  alloc_color(a, DefaultScreen(a), c);
  // The entry made for connection a must not answer for b, so b still sends its own request.
  EXPECT_EQ(requests_made(b, [&] { alloc_color(b, DefaultScreen(b), c); }), 1u);
}

// A TrueColor colormap never runs out, so the failure is provoked with a colormap id that
// no longer exists (the server answers BadColor, which the test server's handler ignores).
TEST(AllocColor, FailureGivesBlackAndIsRetried) {
  Display* d = shared_test_display();
  ASSERT_NE(d, nullptr);
  const int screen = DefaultScreen(d);
  Screen* s = ScreenOfDisplay(d, screen);
  // alloc_color finds the colormap through this Xlib structure, which the tests share. The real id
  // is kept so that it can be put back.
  const Colormap real = s->cmap;
  Colormap gone = XCreateColormap(d, RootWindow(d, screen), DefaultVisual(d, screen), AllocNone);
  XFreeColormap(d, gone);

  const Rgb c = fresh_colour();
  s->cmap = gone;
  uint32_t failed = 0;
  // Only EXPECT checks stand between the swap and the restore. An ASSERT that failed here would
  // return early and leave the shared display with the dead colormap.
  EXPECT_EQ(requests_made(d, [&] { failed = alloc_color(d, screen, c); }), 1u);
  // A second request shows that the failure was not stored as if it were a colour.
  EXPECT_EQ(requests_made(d, [&] { alloc_color(d, screen, c); }), 1u);
  s->cmap = real;

  EXPECT_EQ(failed, uint32_t(BlackPixel(d, screen)));
  // With the real colormap back the same colour succeeds, and the check below shows that this
  // success is cached.
  const uint32_t good = alloc_color(d, screen, c);
  EXPECT_NE(good, failed);
  EXPECT_EQ(requests_made(d, [&] { alloc_color(d, screen, c); }), 0u);
}

// Worked out without a round trip, the pixel must be the one the server gives: the edges
// of each channel, its middle, and a mix.
TEST(ScreenPixel, IsWhatTheServerAllocatesWithoutAsking) {
  Display* d = shared_test_display();
  ASSERT_NE(d, nullptr);
  const int screen = DefaultScreen(d);
  ASSERT_TRUE(true_color_pixel(d, screen, Rgb{1, 2, 3})) << "the test server is 24-bit TrueColor";
  for (const Rgb c : {Rgb{0, 0, 0}, Rgb{255, 255, 255}, Rgb{1, 254, 127}, Rgb{128, 0, 255},
                      Rgb{46, 52, 64}, Rgb{236, 239, 244}}) {
    XColor asked{};
    // X colour channels have 16 bits, so the 8-bit value goes into the high byte: 254 becomes
    // 0xfe00.
    asked.red = static_cast<unsigned short>(c.r << 8);
    asked.green = static_cast<unsigned short>(c.g << 8);
    asked.blue = static_cast<unsigned short>(c.b << 8);
    asked.flags = DoRed | DoGreen | DoBlue;
    ASSERT_TRUE(XAllocColor(d, DefaultColormap(d, screen), &asked));
    uint32_t pixel = 0;
    // Zero requests means the pixel was computed on the client side, then compared with the one
    // XAllocColor returned.
    EXPECT_EQ(requests_made(d, [&] { pixel = screen_pixel(d, screen, c); }), 0u);
    EXPECT_EQ(pixel, uint32_t(asked.pixel)) << c.r << ", " << c.g << ", " << c.b;
  }
}

// The child allocates one colour twice: 2 expected requests mean the cache was off, 1 means the
// second call was answered from it.
struct NoCacheCase {
  const char* value;  // nullptr: unset
  bool set_after_first_read;
  int expected_requests;
};

// The switch is read once per process, so each case runs in a fresh process: the
// threadsafe death-test style re-executes this binary for the statement.
TEST(AllocColor, NoCacheSwitchIsReadOncePerProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string name = display_for_children();
  ASSERT_FALSE(name.empty());
  // Only the exact texts "1" and "on" turn the cache off. A different case, a trailing space or an
  // empty value leaves it on, and so does a "1" that is set after the first read.
  const std::vector<NoCacheCase> cases = {
      {"1", false, 2},  {"on", false, 2},  {"ON", false, 1}, {"yes", false, 1},
      {"0", false, 1},  {"", false, 1},    {"1 ", false, 1}, {nullptr, false, 1},
      {"1", true, 1},
  };
  for (const NoCacheCase& c : cases) {
    // The child's exit code is its request count. A failed connection exits with 100, which no
    // case expects. The unset case removes the variable explicitly, as a child inherits its
    // parent's environment.
    EXPECT_EXIT(
        {
          if (c.value && !c.set_after_first_read) setenv("QUILLKIT_NO_CACHE", c.value, 1);
          if (!c.value) unsetenv("QUILLKIT_NO_CACHE");
          caching_disabled();
          if (c.set_after_first_read) setenv("QUILLKIT_NO_CACHE", c.value, 1);
          Display* d = XOpenDisplay(name.c_str());
          if (!d) std::exit(100);
          const unsigned long before = XNextRequest(d);
          alloc_color(d, DefaultScreen(d), 1, 2, 3);
          alloc_color(d, DefaultScreen(d), 1, 2, 3);
          std::exit(int(XNextRequest(d) - before));
        },
        testing::ExitedWithCode(c.expected_requests), "")
        << "QUILLKIT_NO_CACHE=" << (c.value ? c.value : "(unset)")
        << (c.set_after_first_read ? " set after the first read" : "");
  }
}

}  // namespace
