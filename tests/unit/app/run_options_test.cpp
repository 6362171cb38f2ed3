/*
 * Checks a run's command line options: how the sample count and the interval are parsed from text,
 * and which combinations are refused for a report without a window. The setters and the conflict
 * check share one convention, an empty optional for success and otherwise the message for the
 * user. Each case starts from fresh options, so a refused value can be seen to leave the default
 * in place.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/cli/run_options.h"
#include "toolkit/options/common_options.h"

namespace {

struct ValueCase {
  const char* value;
  std::optional<int> accepted;  // none: refused
};

TEST(RunOptions, SamplesValues) {
  // The whole text has to be digits within 1..64: a sign, a space, a unit, a fraction or no text
  // at all is refused, while a leading zero is accepted. The long row of nines is too large for a
  // 64-bit integer and must be refused, not wrapped or clamped.
  const ValueCase cases[] = {
      {"1", 1}, {"64", 64}, {"05", 5}, {"0", {}}, {"65", {}}, {"-1", {}}, {"+5", {}}, {" 5", {}},
      {"5s", {}}, {"2.0", {}}, {"", {}}, {"99999999999999999999", {}},
  };
  for (const ValueCase& c : cases) {
    SCOPED_TRACE(c.value);
    RunOptions options;
    const std::optional<std::string> message = set_samples(options, c.value);
    if (c.accepted) {
      EXPECT_EQ(message, std::nullopt);
      EXPECT_EQ(options.samples, *c.accepted);
    } else {
      EXPECT_EQ(message, "invalid --samples '" + std::string(c.value) + "' (want a whole number, 1..64)");
      EXPECT_EQ(options.samples, 5) << "a refused value leaves the default";
    }
  }
}

TEST(RunOptions, EveryValues) {
  // Here 0 is a valid value and both ends are included. An exponent is not understood, so 1e3 is
  // refused instead of being cut to 1 or read as 1000.
  const ValueCase cases[] = {
      {"0", 0}, {"3600", 3600}, {"10", 10}, {"3601", {}}, {"-1", {}}, {"1.5", {}}, {"1e3", {}}, {"ten", {}},
  };
  for (const ValueCase& c : cases) {
    SCOPED_TRACE(c.value);
    RunOptions options;
    const std::optional<std::string> message = set_every(options, c.value);
    if (c.accepted) {
      EXPECT_EQ(message, std::nullopt);
      EXPECT_EQ(options.every_s, *c.accepted);
    } else {
      EXPECT_EQ(message, "invalid --every '" + std::string(c.value) + "' (want whole seconds, 0..3600)");
      EXPECT_EQ(options.every_s, 1);
    }
  }
}

TEST(RunOptions, ConflictsWithoutAWindow) {
  struct Case {
    const char* what;
    bool console, json;
    CommonOptions common;
    std::optional<std::string> message;
  };
  // None of the settings in harmless needs a window, so both reports must accept them.
  CommonOptions screenshot, geometry, fullscreen, harmless;
  screenshot.screenshot_path = "shot.png";
  geometry.width = 800;
  geometry.height = 600;
  fullscreen.fullscreen = true;
  harmless.logging_path = "run.csv";
  harmless.verbosity = 1;
  harmless.render_mode_name = "dirty";
  const Case cases[] = {
      {"window with window options", false, false, screenshot, std::nullopt},
      {"console alone", true, false, harmless, std::nullopt},
      {"json alone", false, true, harmless, std::nullopt},
      {"both reports", true, true, harmless, "--console and --json exclude each other"},
      {"console screenshot", true, false, screenshot, "--screenshot needs a window"},
      {"json geometry", false, true, geometry, "--geometry needs a window"},
      {"console fullscreen", true, false, fullscreen, "--fullscreen needs a window"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunOptions options;
    options.console = c.console;
    options.json = c.json;
    EXPECT_EQ(run_options_conflict(options, c.common), c.message);
  }
}

}  // namespace
