/*
 * Checks parse_common_options for two applications through run_parser. The large case table drives
 * heatstrip, which logs: a fixture sets the theme variable and resets the shared state, the parser
 * runs, and the result code, both texts, the option fields and, on success, the shared state are
 * compared with the row. The smaller fixture drives viewer, which logs nothing but declares
 * options of its own. Across both, result 0 means carry on, 1 means an information text went to
 * out, and 2 means an error went to err.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/expected_usage.h"
#include "tests/unit/options/captured_parse.h"
#include "toolkit/render/render_mode.h"
#include "toolkit/render/rounded_look.h"
#include "toolkit/render/theme.h"

namespace {

// The options text ends in a newline here, though the test hands it to the parser without one: the
// parser is expected to add it.
const std::string usage =
    expected_usage::usage("heatstrip", "app options: none (GUI app; common options above)\n",
                          expected_usage::heatstrip_logging);

// Goes to out with result 1 when --theme has no id. When the id is unknown it goes to err with
// result 2, after the error line and in place of the usage text.
const std::string listing =
    "Available themes (--theme <name> or QUILLKIT_THEME=<name>):\n"
    "  github-dark          GitHub Primer dark; most-installed VS Code color theme family. (dark)\n"
    "  one-dark             Atom One Dark blue-grey dark theme. (dark)\n"
    "  dracula              Dark purple-grey with candy-bright pink, purple, green and cyan. "
    "(dark)\n"
    "  monokai              Sublime-era olive-black with hot pink, lime and orange. (dark)\n"
    "  tokyo-night          Deep blue-black city-night palette with neon blue and violet. (dark)\n"
    "  catppuccin-mocha     Soothing pastel dark flavour of Catppuccin. (dark)\n"
    "  nord                 Arctic north-bluish polar-night and frost palette. (dark)\n"
    "  solarized-dark       CIELAB-designed low-contrast teal-on-navy classic. (dark)\n"
    "  gruvbox-dark         Warm retro-groove browns, cream, mustard and orange. (dark)\n"
    "  github-light         GitHub Primer light; familiar white and blue-grey. (light)\n"
    "  catppuccin-latte     Pastel light flavour of Catppuccin. (light)\n"
    "  solarized-light      Ink-on-cream Solarized counterpart sharing the accent set. (light)\n";

std::string usage_error(const std::string& message) { return "error: " + message + "\n" + usage; }

std::string unknown_theme(const std::string& id) {
  return "error: unknown theme '" + id + "'\n" + listing;
}

// The parser must leave the render mode alone unless asked; this is where each case starts.
constexpr RenderMode untouched = RenderMode::immediate;

// The defaults describe a successful parse of nothing, so a row names just what differs from that.
// Designated initialisers have to follow the order of these fields.
struct Case {
  const char* name;
  // Without the program name, which run_parser puts in front. Parsing goes left to right and stops
  // at the first information text or error: --help --bogus gives 1, --bogus --help gives 2.
  std::vector<std::string> args{};
  // A bad variable does no harm once --theme was given: with --theme nord, the value nosuch isn't
  // reported. An empty string still sets the variable but counts as no theme, unlike --theme= on
  // the command line, which is an error.
  const char* env_theme = nullptr;  // QUILLKIT_THEME, unset when null
  int result = 0;
  std::string out{};
  std::string err{};
  // The last --theme wins. A following word that starts with two dashes isn't taken as an id, so
  // --theme --fullscreen lists the themes, while -h after --theme is looked up as an id and
  // refused.
  const char* theme = nullptr;  // expected theme id, none when null
  // Width and height stay 0 when no geometry is given and also when one is refused: 199x150 leaves
  // both at 0, not just the width.
  int width = 0;
  int height = 0;
  // Unlike the geometry, a refused interval remains in the options as far as it could be read: -1
  // leaves -1, 5s leaves 5 and an empty value leaves 0. With the value missing altogether the
  // default 5.0 stands.
  double interval = 5.0;
  // --logging takes the next argument even if it looks like an option, so --logging --verbose sets
  // the path to --verbose and leaves verbosity at 0. A missing and an empty file name give the
  // same message.
  std::string logging_path{};
  int verbosity = 0;
  // Compared on success only. The value prerender is accepted as another word for retained, and
  // the --prerender flag after a dirty value ends in retained too.
  RenderMode mode = untouched;
  // Plain words and single-dash words such as -x pass through, while an unknown double-dash word
  // is an error. From --logic onwards the rest is handed over unread, --logic included, so a later
  // --help has no effect.
  std::vector<std::string> app_args{};
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// usage and listing have to be defined above this table: such objects in one source file are
// initialised in order, and the rows copy both strings.
const std::vector<Case> cases = {
    // Information texts
    {.name = "help", .args = {"--help"}, .result = 1, .out = usage},
    {.name = "short help", .args = {"-h"}, .result = 1, .out = usage},
    {.name = "version", .args = {"--version"}, .result = 1, .out = "heatstrip 1.0.0\n"},
    {.name = "help before unknown option",
     .args = {"--help", "--bogus"},
     .result = 1,
     .out = usage},
    {.name = "unknown option before help",
     .args = {"--bogus", "--help"},
     .result = 2,
     .err = usage_error("unknown option --bogus")},
    {.name = "logic stops parsing",
     .args = {"--fullscreen", "--logic", "--help", "--geometry"},
     .app_args = {"--logic", "--help", "--geometry"}},

    // Themes
    {.name = "bare theme last", .args = {"--theme"}, .result = 1, .out = listing},
    {.name = "bare theme before option",
     .args = {"--theme", "--fullscreen"},
     .result = 1,
     .out = listing},
    {.name = "theme by word", .args = {"--theme", "nord"}, .theme = "nord"},
    {.name = "theme after equals", .args = {"--theme=github-light"}, .theme = "github-light"},
    {.name = "last theme wins", .args = {"--theme", "nord", "--theme=dracula"}, .theme = "dracula"},
    {.name = "unknown theme word",
     .args = {"--theme", "nosuch"},
     .result = 2,
     .err = unknown_theme("nosuch")},
    {.name = "single-dash word is a theme id",
     .args = {"--theme", "-h"},
     .result = 2,
     .err = unknown_theme("-h")},
    {.name = "empty theme after equals",
     .args = {"--theme="},
     .result = 2,
     .err = unknown_theme("")},
    {.name = "environment theme", .args = {}, .env_theme = "dracula", .theme = "dracula"},
    {.name = "unknown environment theme",
     .args = {},
     .env_theme = "nosuch",
     .result = 2,
     .err = unknown_theme("nosuch")},
    {.name = "command line theme wins over a bad variable",
     .args = {"--theme", "nord"},
     .env_theme = "nosuch",
     .theme = "nord"},
    {.name = "empty environment theme", .args = {}, .env_theme = ""},

    // Geometry
    {.name = "largest geometry",
     .args = {"--geometry", "7680x4320"},
     .width = 7680,
     .height = 4320},
    {.name = "smallest geometry", .args = {"--geometry=200x150"}, .width = 200, .height = 150},
    {.name = "later geometry wins",
     .args = {"--geometry", "800x600", "--geometry", "1024x768"},
     .width = 1024,
     .height = 768},
    {.name = "geometry missing",
     .args = {"--geometry"},
     .result = 2,
     .err = usage_error("--geometry needs WxH")},
    {.name = "width too small",
     .args = {"--geometry", "199x150"},
     .result = 2,
     .err = usage_error("invalid --geometry '199x150' (want WxH, 200x150..7680x4320)")},
    {.name = "height too small",
     .args = {"--geometry=200x149"},
     .result = 2,
     .err = usage_error("invalid --geometry '200x149' (want WxH, 200x150..7680x4320)")},
    {.name = "too large",
     .args = {"--geometry", "7681x4320"},
     .result = 2,
     .err = usage_error("invalid --geometry '7681x4320' (want WxH, 200x150..7680x4320)")},
    {.name = "trailing character",
     .args = {"--geometry", "800x600x"},
     .result = 2,
     .err = usage_error("invalid --geometry '800x600x' (want WxH, 200x150..7680x4320)")},
    {.name = "capital X",
     .args = {"--geometry", "800X600"},
     .result = 2,
     .err = usage_error("invalid --geometry '800X600' (want WxH, 200x150..7680x4320)")},
    {.name = "one number",
     .args = {"--geometry", "800"},
     .result = 2,
     .err = usage_error("invalid --geometry '800' (want WxH, 200x150..7680x4320)")},
    {.name = "empty after equals",
     .args = {"--geometry="},
     .result = 2,
     .err = usage_error("invalid --geometry '' (want WxH, 200x150..7680x4320)")},
    // 2^32 + 200: a plain int conversion would wrap it to an accepted 200.
    {.name = "width beyond int",
     .args = {"--geometry", "4294967496x150"},
     .result = 2,
     .err = usage_error("invalid --geometry '4294967496x150' (want WxH, 200x150..7680x4320)")},

    // Interval
    {.name = "half a second", .args = {"--interval", "0.5"}, .interval = 0.5},
    {.name = "zero interval",
     .args = {"--interval", "0"},
     .result = 2,
     .err = usage_error("invalid --interval '0' (must be a number >= 0.001)"),
     .interval = 0},
    {.name = "negative interval",
     .args = {"--interval=-1"},
     .result = 2,
     .err = usage_error("invalid --interval '-1' (must be a number >= 0.001)"),
     .interval = -1},
    {.name = "interval with unit",
     .args = {"--interval", "5s"},
     .result = 2,
     .err = usage_error("invalid --interval '5s' (must be a number >= 0.001)"),
     .interval = 5},
    {.name = "empty interval",
     .args = {"--interval="},
     .result = 2,
     .err = usage_error("invalid --interval '' (must be a number >= 0.001)"),
     .interval = 0},
    {.name = "infinite interval",
     .args = {"--interval", "inf"},
     .result = 2,
     .err = usage_error("invalid --interval 'inf' (must be a number >= 0.001)"),
     .interval = HUGE_VAL},
    // Above zero, but a logging worker woken that often only fills the disk.
    {.name = "interval below a millisecond",
     .args = {"--interval", "1e-320"},
     .result = 2,
     .err = usage_error("invalid --interval '1e-320' (must be a number >= 0.001)"),
     .interval = 1e-320},
    {.name = "interval just below a millisecond",
     .args = {"--interval=0.00099"},
     .result = 2,
     .err = usage_error("invalid --interval '0.00099' (must be a number >= 0.001)"),
     .interval = 0.00099},
    {.name = "interval of one millisecond", .args = {"--interval", "0.001"}, .interval = 0.001},
    {.name = "interval missing",
     .args = {"--interval"},
     .result = 2,
     .err = usage_error("--interval needs seconds")},

    // Files
    {.name = "logging takes the next argument whatever it is",
     .args = {"--logging", "--verbose"},
     .logging_path = "--verbose"},
    {.name = "logging after equals",
     .args = {"--logging=run.csv", "--quiet"},
     .logging_path = "run.csv",
     .verbosity = -1},
    {.name = "logging missing",
     .args = {"--logging"},
     .result = 2,
     .err = usage_error("--logging needs a file")},
    {.name = "logging empty",
     .args = {"--logging="},
     .result = 2,
     .err = usage_error("--logging needs a file")},
    {.name = "screenshot missing",
     .args = {"--screenshot"},
     .result = 2,
     .err = usage_error("--screenshot needs a file")},
    {.name = "screenshot empty",
     .args = {"--screenshot", ""},
     .result = 2,
     .err = usage_error("--screenshot needs a file")},

    // Render mode
    {.name = "immediate", .args = {"--render-mode", "immediate"}, .mode = RenderMode::immediate},
    {.name = "dirty", .args = {"--render-mode=dirty"}, .mode = RenderMode::dirty},
    {.name = "prerender value",
     .args = {"--render-mode", "prerender"},
     .mode = RenderMode::retained},
    {.name = "prerender flag wins",
     .args = {"--render-mode", "dirty", "--prerender"},
     .mode = RenderMode::retained},
    {.name = "render mode missing",
     .args = {"--render-mode"},
     .result = 2,
     .err = usage_error("--render-mode needs immediate|dirty|retained")},
    {.name = "render mode unknown",
     .args = {"--render-mode", "Dirty"},
     .result = 2,
     .err = usage_error("invalid --render-mode 'Dirty' (want immediate|dirty|retained)")},

    // Everything else
    {.name = "double dash alone",
     .args = {"--"},
     .result = 2,
     .err = usage_error("unknown option --")},
    {.name = "near miss of an option",
     .args = {"--geometryx"},
     .result = 2,
     .err = usage_error("unknown option --geometryx")},
    {.name = "plain words",
     .args = {"data.txt", "-x", "--verbose"},
     .verbosity = 1,
     .app_args = {"data.txt", "-x"}},
};

class ParseCommonOptions : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    // An inherited value might interfere with the check that rounding is on exactly when a theme
    // is chosen.
    unsetenv("QUILLKIT_ROUNDED");
    if (GetParam().env_theme) {
      setenv("QUILLKIT_THEME", GetParam().env_theme, 1);
    } else {
      unsetenv("QUILLKIT_THEME");
    }
    // Cases can share one process, so without the reset a theme left by one would show up in the
    // next.
    reset_parser_state(untouched);
  }
  // Keeps the last case's theme from reaching other tests in this process.
  void TearDown() override { unsetenv("QUILLKIT_THEME"); }
};

TEST_P(ParseCommonOptions, ResultTextsAndFields) {
  const Case& c = GetParam();
  // The two log field names make this an application that logs; with an empty list --logging and
  // --interval are refused. No option names of its own are given, so --bogus and the like stay
  // unknown.
  CapturedParse parsed =
      run_parser(c.args, "heatstrip", "1.0.0", "app options: none (GUI app; common options above)",
                 {}, {"max_temp_millic", "battery_percent"});
  EXPECT_EQ(parsed.result, c.result);
  EXPECT_EQ(parsed.out, c.out);
  EXPECT_EQ(parsed.err, c.err);

  const CommonOptions& o = parsed.options;
  // Compares addresses, as find_theme returns a pointer into the theme table.
  EXPECT_EQ(o.theme, c.theme ? find_theme(c.theme) : nullptr);
  EXPECT_EQ(o.width, c.width);
  EXPECT_EQ(o.height, c.height);
  EXPECT_EQ(o.interval_seconds, c.interval);
  EXPECT_EQ(o.logging_path, c.logging_path);
  EXPECT_EQ(o.verbosity, c.verbosity);
  EXPECT_EQ(o.app_args, c.app_args);
  // The fields above are compared after errors as well; the shared state is checked only for a
  // successful parse.
  if (c.result != 0) return;
  EXPECT_EQ(current_theme, o.theme);
  EXPECT_EQ(render_mode(), c.mode);
  // Choosing a theme is expected to turn rounding on; with no theme it stays as the reset left it,
  // off.
  EXPECT_EQ(rounded_look().enabled, o.theme != nullptr);
}

INSTANTIATE_TEST_SUITE_P(Arguments, ParseCommonOptions, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           std::string name = info.param.name;
                           for (char& ch : name) {
                             // "half a second" becomes half_a_second, so names must still differ
                             // after this step, as GoogleTest rejects duplicates. The cast matters
                             // because isalnum is undefined for negative char values.
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           }
                           return name;
                         });

// An application that logs nothing and has options of its own.
class OtherApplication : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv("QUILLKIT_THEME");
    reset_parser_state(untouched);
  }
  CapturedParse parse(const std::vector<std::string>& args) {
    // The trailing = in --size= declares an option with an attached value; --frames is accepted
    // bare. The empty last list is what makes this an application without logging.
    return run_parser(args, "viewer", "0.3", "", {"--frames", "--size="}, {});
  }
  const std::string usage_without_logging =
      expected_usage::usage("viewer", "", expected_usage::logging_not_supported);
};

TEST_F(OtherApplication, HelpShowsLoggingNotSupported) {
  CapturedParse parsed = parse({"--help"});
  EXPECT_EQ(parsed.result, 1);
  EXPECT_EQ(parsed.out, usage_without_logging);
}

// --logging without a file gets the not-supported message too, so support is checked before the
// value.
TEST_F(OtherApplication, LoggingAndIntervalAreRefusedWhateverFollows) {
  struct Refusal {
    std::vector<std::string> args;
    std::string message;
  };
  const std::vector<Refusal> refusals = {
      {{"--logging", "run.csv"}, "--logging not supported by this app"},
      {{"--logging"}, "--logging not supported by this app"},
      {{"--logging=run.csv"}, "--logging not supported by this app"},
      {{"--interval", "2"}, "--interval not supported by this app (logging is N/A, see README)"},
  };
  for (const Refusal& refusal : refusals) {
    CapturedParse parsed = parse(refusal.args);
    EXPECT_EQ(parsed.result, 2) << refusal.args[0];
    EXPECT_EQ(parsed.out, "");
    EXPECT_EQ(parsed.err, "error: " + refusal.message + "\n" + usage_without_logging);
  }
}

TEST_F(OtherApplication, OwnOptionsLandInAppArgs) {
  CapturedParse parsed = parse({"--frames", "--size=3", "--fullscreen"});
  EXPECT_EQ(parsed.result, 0);
  // Both arrive as typed, while --fullscreen sets its own field and is left out.
  EXPECT_EQ(parsed.options.app_args, (std::vector<std::string>{"--frames", "--size=3"}));
  EXPECT_TRUE(parsed.options.fullscreen);

  // The declared form is binding: --frames takes no value and --size needs its = sign.
  EXPECT_EQ(parse({"--frames=2"}).result, 2);
  EXPECT_EQ(parse({"--size"}).result, 2);
}

}  // namespace
