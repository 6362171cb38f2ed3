/*
 * Checks the command line from arguments to settings: what the option table accepts and stores,
 * the exact error and help texts, and which combinations are refused. Most tests go through
 * `parse`, which runs the table parser with captured output and returns the application's own
 * settings beside the common ones. Combinations are judged in a second step, `options_conflict`,
 * after a parse that succeeded. A result of 0 means parsed, 1 help shown and 2 a usage error. The
 * setters for numbers and spans are also called directly, so many values can be tried against a
 * fresh plan.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/cli/heatstrip_options.h"
#include "tests/support/expected_usage.h"
#include "tests/unit/options/captured_parse.h"
#include "toolkit/options/common_options.h"

namespace {

// The whole help text, compared character by character. Usage errors print it after their message,
// so a change to one option's wording fails the error tests too until it is changed here.
const std::string heatstrip_usage = expected_usage::usage(
    "heatstrip",
    "app options:\n"
    "  --distinct             each sensor once, under a name that tells it apart\n"
    "  --hide PATTERN         leave out sensors whose name matches (glob; repeatable)\n"
    "  --samples N            readings per sensor, 1..64 (default 5); a watch has no count\n"
    "  --every SECONDS        whole seconds between readings, 0..3600 (default 1), 1 or more in a watch\n"
    "  --watch                read until stopped (Stop, closing the window, SIGINT/SIGTERM)\n"
    "  --span DURATION        how far back a watch's chart reaches, 10s..24h (default 10m)\n"
    "  --record FILE.csv      append every reading as a CSV row (- for standard output)\n"
    "  --prom-file PATH.prom  write each reading for node_exporter's textfile collector\n"
    "  --console              no window: take the run, print the table, exit\n"
    "  --json                 like --console, but JSON on stdout (a watch: a line a reading)\n"
    "  --check                no window: one line and status 0-3 for monitoring (Nagios, Icinga)\n"
    "  --limit GLOB:KIND=VAL  own high/crit limits, as 'Core*:high=80,crit=95' (repeatable)\n"
    "  --on-alarm COMMAND     run COMMAND (sh -c) on each alarm; HEATSTRIP_* in its environment\n"
    "  --fahrenheit           show degrees F (JSON, --record and the log stay in C)\n",
    expected_usage::heatstrip_logging);

// The parse with the application's own settings, which its table writes to.
struct Parsed : CapturedParse {
  HeatstripOptions own;
};

Parsed parse(const std::vector<std::string>& args) {
  Parsed parsed;
  // Assigns only the captured part of the result. The table fills `own` while the parser runs, and
  // assigning through the base type leaves those settings untouched.
  static_cast<CapturedParse&>(parsed) = run_table_parser(
      args, application_name, heatstrip_option_table(parsed.own), log_field_names, application_version);
  return parsed;
}

TEST(HeatstripOptions, HelpListsTheAppOptionsAboveTheCommonOnes) {
  const Parsed parsed = parse({"--help"});
  // Help ends the parse with 1 and goes to standard output, while usage errors give 2 and go to
  // standard error.
  EXPECT_EQ(parsed.result, 1);
  EXPECT_EQ(parsed.out, heatstrip_usage);
}

TEST(HeatstripOptions, DistinctAndRepeatedHide) {
  // Mixes both ways of giving a value, and the repeated option adds to the list in the order
  // given. The space belongs to the first pattern, which is a single argument.
  const Parsed parsed = parse({"--hide", "nct6798 PCH_*", "--distinct", "--hide=*AUXTIN*"});
  EXPECT_EQ(parsed.result, 0);
  EXPECT_TRUE(parsed.own.sensors.distinct);
  EXPECT_EQ(parsed.own.sensors.hidden_patterns, (std::vector<std::string>{"nct6798 PCH_*", "*AUXTIN*"}));
  const Parsed none = parse({});
  EXPECT_FALSE(none.own.sensors.distinct);
  EXPECT_TRUE(none.own.sensors.hidden_patterns.empty());
}

TEST(HeatstripOptions, TheRunsNumbersAndReports) {
  const Parsed parsed = parse({"--samples", "60", "--every=10", "--json"});
  EXPECT_EQ(parsed.result, 0);
  EXPECT_EQ(parsed.own.plan.samples, 60);
  EXPECT_EQ(parsed.own.plan.interval_s, 10);
  EXPECT_TRUE(parsed.own.json);
  EXPECT_FALSE(parsed.own.console);
  const Parsed none = parse({});
  EXPECT_EQ(none.own.plan.samples, 5);
  EXPECT_EQ(none.own.plan.interval_s, 1);
  // Without options the program opens its window; the two reports and the check are what turn it
  // off in these tests.
  EXPECT_FALSE(runs_without_window(none.own));

  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // An option that needs a value takes the next argument even if it looks like an option, so
  // "--every --console" complains about the value '--console' and not about a missing one.
  const Case errors[] = {
      {{"--samples"}, "--samples needs N"},
      {{"--every="}, "--every needs seconds"},
      {{"--samples", "65"}, "invalid --samples '65' (want a whole number, 1..64)"},
      {{"--every", "--console"}, "invalid --every '--console' (want whole seconds, 0..3600)"},
  };
  for (const Case& c : errors) {
    const Parsed bad = parse(c.args);
    EXPECT_EQ(bad.result, 2) << c.message;
    EXPECT_EQ(bad.err, "error: " + c.message + "\n" + heatstrip_usage);
  }
}

TEST(HeatstripOptions, HideWithoutAPatternIsAUsageError) {
  // The last argument without a value and an empty value after "=" give the same message, so an
  // empty pattern never enters the list.
  for (const char* hide : {"--hide", "--hide="}) {
    const Parsed parsed = parse({"--distinct", hide});
    EXPECT_EQ(parsed.result, 2) << hide;
    EXPECT_EQ(parsed.err, "error: --hide needs a pattern\n" + heatstrip_usage) << hide;
  }
}

struct ValueCase {
  const char* value;
  std::optional<int> accepted;  // none: refused
};

// Each value either sets the plan's field or is refused with "invalid OPTION 'VALUE' (WANT)"
// and leaves the field at its default.
void check_values(std::optional<std::string> (*set)(RunPlan&, const std::string&), int RunPlan::*field,
                  const std::vector<ValueCase>& cases, const std::string& option, const std::string& want) {
  for (const ValueCase& c : cases) {
    SCOPED_TRACE(option + " " + c.value);
    // A fresh plan for each value, so that one accepted earlier cannot hide a refused value that
    // changed the field.
    RunPlan plan;
    const std::optional<std::string> message = set(plan, c.value);
    // Asks whether a number is expected, not whether it is non-zero: {"0", 0} for --every is an
    // accepted zero, {"0", {}} for --samples a refusal.
    if (c.accepted) {
      EXPECT_EQ(message, std::nullopt);
      EXPECT_EQ(plan.*field, *c.accepted);
    } else {
      EXPECT_EQ(message, "invalid " + option + " '" + c.value + "' (" + want + ")");
      EXPECT_EQ(plan.*field, RunPlan{}.*field) << "a refused value leaves the default";
    }
  }
}

TEST(HeatstripOptions, RunNumbersAreTakenStrictly) {
  // "05" is decimal 5. Signs, spaces, units, fractions, empty text and numbers too long for an int
  // are refused, not clamped, unlike the same kinds of text typed into the monitor's entries.
  check_values(set_samples, &RunPlan::samples,
               {{"1", 1}, {"64", 64}, {"05", 5}, {"0", {}}, {"65", {}}, {"-1", {}}, {"+5", {}}, {" 5", {}},
                {"5s", {}}, {"2.0", {}}, {"", {}}, {"99999999999999999999", {}}},
               "--samples", "want a whole number, 1..64");
  // Zero is valid for the option itself; that a watch needs at least 1 is checked later, when the
  // options are seen together.
  check_values(set_every, &RunPlan::interval_s,
               {{"0", 0}, {"3600", 3600}, {"10", 10}, {"3601", {}}, {"-1", {}}, {"1.5", {}}, {"1e3", {}}, {"ten", {}}},
               "--every", "want whole seconds, 0..3600");
}

TEST(HeatstripOptions, WatchSpanAndRecord) {
  const Parsed parsed = parse({"--watch", "--span", "2h", "--every=5", "--record", "heat.csv"});
  EXPECT_EQ(parsed.result, 0);
  EXPECT_TRUE(parsed.own.plan.watch);
  // The span is kept in seconds: 2h is 2 * 3600 = 7200.
  EXPECT_EQ(parsed.own.plan.span_s, 7200);
  EXPECT_EQ(parsed.own.plan.interval_s, 5);
  EXPECT_EQ(parsed.own.record_path, "heat.csv");
  EXPECT_EQ(options_conflict(parsed.own, parsed.options), std::nullopt);
  const Parsed none = parse({});
  EXPECT_FALSE(none.own.plan.watch);
  EXPECT_EQ(none.own.plan.span_s, 600) << "ten minutes";
  EXPECT_EQ(none.own.record_path, "");

  // Covers a value missing at the end of the line and one left empty after "=".
  for (const auto& [args, message] : std::vector<std::pair<std::vector<std::string>, std::string>>{
           {{"--watch", "--span"}, "--span needs a duration"},
           {{"--span="}, "--span needs a duration"},
           {{"--record"}, "--record needs a file"},
       }) {
    const Parsed bad = parse(args);
    EXPECT_EQ(bad.result, 2) << message;
    EXPECT_EQ(bad.err, "error: " + message + "\n" + heatstrip_usage);
  }
}

TEST(HeatstripOptions, SpansAreWholeNumbersWithAUnitFromTenSecondsToADay) {
  // The limits apply to the length in seconds, whatever the unit: 1440m is 1440 * 60 = 86400 and
  // passes, 1441m is 86460 and does not. The unit is required and lower case, and a number too
  // large for an int must be refused, not wrapped into the range.
  const std::vector<std::pair<const char*, std::optional<int>>> cases = {
      {"10s", 10},    {"30s", 30},    {"10m", 600},  {"2h", 7200},    {"24h", 86400},  {"1440m", 86400},
      {"86400s", 86400}, {"05m", 300}, {"9s", {}},    {"5s", {}},      {"25h", {}},     {"1441m", {}},
      {"86401s", {}}, {"x", {}},      {"10", {}},    {"s", {}},       {"10S", {}},     {"1.5h", {}},
      {"-10m", {}},   {"+10m", {}},   {"10 m", {}},  {"10d", {}},     {"99999999999h", {}},
  };
  for (const auto& [value, seconds] : cases) {
    SCOPED_TRACE(value);
    RunPlan plan;
    const std::optional<std::string> message = set_span(plan, value);
    if (seconds) {
      EXPECT_EQ(message, std::nullopt);
      EXPECT_EQ(plan.span_s, *seconds);
    } else {
      EXPECT_EQ(message, "invalid --span '" + std::string(value) + "' (want 10s..24h, as 30s, 10m or 2h)");
      EXPECT_EQ(plan.span_s, RunPlan{}.span_s);
    }
  }
}

TEST(HeatstripOptions, WatchConflicts) {
  // No message means the combination is allowed. "--samples 5" clashes with a watch although 5 is
  // also the default, so the check cannot go by the number alone. Recording to "-" clashes with
  // JSON, whose output a program parses, but not with the console table.
  const std::vector<std::pair<std::vector<std::string>, std::optional<std::string>>> cases = {
      {{"--watch", "--every", "1", "--console"}, std::nullopt},
      {{"--watch", "--samples", "5"}, "--watch and --samples exclude each other: a watch has no count"},
      {{"--samples=64", "--json", "--watch"}, "--watch and --samples exclude each other: a watch has no count"},
      {{"--watch", "--every", "0"}, "--watch needs --every 1 or more (a watch without a pause would spin)"},
      {{"--span", "1h"}, "--span needs --watch"},
      {{"--json", "--record", "-"}, "--json and --record - both write to standard output"},
      {{"--console", "--record", "-"}, std::nullopt},
      {{"--json", "--record", "heat.csv"}, std::nullopt},
      {{"--every", "0", "--record", "-"}, std::nullopt},
  };
  for (const auto& [args, message] : cases) {
    SCOPED_TRACE(testing::PrintToString(args));
    const Parsed parsed = parse(args);
    // The parser accepts all of these lines, as each option is valid by itself; the clash is found
    // by the next call.
    ASSERT_EQ(parsed.result, 0);
    EXPECT_EQ(options_conflict(parsed.own, parsed.options), message);
  }
}

// Fills the settings by hand instead of parsing, so this covers the conflict rules apart from the
// option table.
TEST(HeatstripOptions, ConflictsWithoutAWindow) {
  struct Case {
    const char* what;
    bool console, json;
    CommonOptions common;
    std::optional<std::string> message;
  };
  // The first three each ask for something only a window can give. The last sets logging,
  // verbosity and a render mode, which a run without a window must accept.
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
    HeatstripOptions options;
    options.console = c.console;
    options.json = c.json;
    EXPECT_EQ(options_conflict(options, c.common), c.message);
  }
}

}  // namespace

// Defined outside the unnamed namespace, yet still able to use `parse` and the usage text, whose
// names are visible throughout this source file.
TEST(HeatstripOptions, LimitsAlarmCommandAndUnit) {
  const Parsed parsed = parse({"--limit", "Core*:high=80", "--limit=nvme*:crit=176F", "--on-alarm", "logger hot",
                               "--fahrenheit", "--check"});
  ASSERT_EQ(parsed.result, 0);
  ASSERT_EQ(parsed.own.limits.size(), 2u);
  // A bare 80 is stored as 80.0 although --fahrenheit is on the same line: that option does not
  // change how limits are read. The missing crit stays empty, so it can be told from a limit of
  // zero.
  EXPECT_EQ(parsed.own.limits[0], (LimitOverride{"Core*", 80.0, std::nullopt}));
  EXPECT_EQ(parsed.own.limits[1].pattern, "nvme*");
  // An F after the number converts it to Celsius: (176 - 32) * 5 / 9 = 80. The small tolerance
  // allows for rounding.
  EXPECT_NEAR(*parsed.own.limits[1].crit, 80.0, 1e-9);
  EXPECT_EQ(parsed.own.alarm_command, "logger hot");
  EXPECT_EQ(parsed.own.unit, TemperatureUnit::fahrenheit);
  EXPECT_TRUE(parsed.own.check);
  EXPECT_TRUE(runs_without_window(parsed.own)) << "a check needs no display";
  const Parsed none = parse({});
  EXPECT_TRUE(none.own.limits.empty());
  EXPECT_EQ(none.own.alarm_command, "");
  EXPECT_EQ(none.own.unit, TemperatureUnit::celsius);

  // A limit with an unknown kind is refused while parsing, with the kind named, so a misspelt
  // limit cannot pass unnoticed.
  for (const auto& [args, message] : std::vector<std::pair<std::vector<std::string>, std::string>>{
           {{"--limit"}, "--limit needs PATTERN:KIND=VALUE"},
           {{"--on-alarm="}, "--on-alarm needs a command"},
           {{"--limit", "Core*:warm=80"}, "invalid --limit 'Core*:warm=80' (unknown kind 'warm', want high or crit)"},
       }) {
    const Parsed bad = parse(args);
    EXPECT_EQ(bad.result, 2) << message;
    EXPECT_EQ(bad.err, "error: " + message + "\n" + heatstrip_usage);
  }
}

// The collector reads only files whose names end in .prom: any other name would be
// written and never served.
TEST(HeatstripOptions, PromFileNamesEndInProm) {
  for (const std::string path : {"/var/lib/prometheus/node-exporter/heatstrip.prom", "heatstrip.prom", "a/b.prom"}) {
    const Parsed parsed = parse({"--prom-file", path});
    EXPECT_EQ(parsed.result, 0) << path;
    EXPECT_EQ(parsed.own.prom_path, path);
  }
  EXPECT_EQ(parse({"--prom-file=x.prom"}).own.prom_path, "x.prom");
  EXPECT_EQ(parse({}).own.prom_path, "");
  // Besides the missing values, these names fail for different reasons: one has another ending,
  // one is only the suffix with no name before it, one ends in a slash, and one has .prom in the
  // middle.
  for (const auto& [args, message] : std::vector<std::pair<std::vector<std::string>, std::string>>{
           {{"--prom-file"}, "--prom-file needs a file"},
           {{"--prom-file="}, "--prom-file needs a file"},
           {{"--prom-file", "heatstrip.txt"},
            "invalid --prom-file 'heatstrip.txt' (want a file name ending in .prom, the files node_exporter reads)"},
           {{"--prom-file", "dir/.prom"},
            "invalid --prom-file 'dir/.prom' (want a file name ending in .prom, the files node_exporter reads)"},
           {{"--prom-file", "heatstrip.prom/"},
            "invalid --prom-file 'heatstrip.prom/' (want a file name ending in .prom, the files node_exporter reads)"},
           {{"--prom-file", "heatstrip.prom.tmp"},
            "invalid --prom-file 'heatstrip.prom.tmp' (want a file name ending in .prom, the files node_exporter "
            "reads)"},
       }) {
    const Parsed bad = parse(args);
    EXPECT_EQ(bad.result, 2) << message;
    EXPECT_EQ(bad.err, "error: " + message + "\n" + heatstrip_usage);
  }
}

TEST(HeatstripOptions, CheckConflictsAndItsUsageStatus) {
  // A check may take several samples and record to a file, but its single status line needs
  // standard output to itself, so "-" is refused. Window options are refused as for the other runs
  // without a window.
  const std::vector<std::pair<std::vector<std::string>, std::optional<std::string>>> cases = {
      {{"--check", "--samples", "3", "--record", "heat.csv"}, std::nullopt},
      {{"--check", "--console"}, "--check and --console exclude each other"},
      {{"--json", "--check"}, "--check and --json exclude each other"},
      {{"--check", "--watch"}, "--check takes one run, not a --watch"},
      {{"--check", "--record", "-"}, "--check and --record - both write to standard output"},
      {{"--check", "--geometry", "800x600"}, "--geometry needs a window"},
  };
  for (const auto& [args, message] : cases) {
    SCOPED_TRACE(testing::PrintToString(args));
    const Parsed parsed = parse(args);
    ASSERT_EQ(parsed.result, 0);
    EXPECT_EQ(options_conflict(parsed.own, parsed.options), message);
  }

  // Plugins answer every usage error with UNKNOWN, wherever --check stands, even after
  // the argument that was wrong.
  const std::vector<std::pair<std::vector<const char*>, int>> statuses = {
      {{"heatstrip", "--samples", "0", "--check"}, 3},
      {{"heatstrip", "--check", "--bogus"}, 3},
      {{"heatstrip", "--samples", "0"}, 2},
      {{"heatstrip", "--checks"}, 2},
  };
  // The status comes from the raw arguments, program name included, so it does not depend on how
  // far a failed parse got. With --check it is 3, otherwise 2; "--checks" must not pass for it.
  for (const auto& [argv, status] : statuses) {
    // The call takes a main-style argument array of non-const pointers, hence the cast; the texts
    // are literals, so they must not be written to.
    std::vector<char*> args;
    for (const char* arg : argv) args.push_back(const_cast<char*>(arg));
    EXPECT_EQ(usage_error_status(int(args.size()), args.data()), status) << testing::PrintToString(argv);
  }
}
