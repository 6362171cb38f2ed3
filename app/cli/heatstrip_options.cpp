/*
 * Turns heatstrip's own options into a HeatstripOptions and refuses values or combinations that
 * make no sensible run. The table's actions run while the command line is parsed and write
 * straight into the caller's options; each returns nullopt on success or the text of the usage
 * error. An action judges its own value alone, so rules between options wait for options_conflict,
 * which must see the finished options and so gives the same answer whatever order they were typed
 * in.
 */
#include "app/cli/heatstrip_options.h"

#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "toolkit/options/common_options.h"

namespace {

// Plain decimal digits and nothing else, within [lo, hi].
std::optional<int> whole_number_in(const std::string& value, long lo, long hi) {
  // strtol by itself would skip leading blanks, take a sign and stop quietly at trailing text.
  // This test refuses " 5", "+5", "-1" and "5x" before it runs.
  if (value.empty() || value.find_first_not_of("0123456789") != value.npos) return std::nullopt;
  // strtol sets errno on overflow but never clears it, so an ERANGE left by an earlier call would
  // make a good number look too large.
  errno = 0;
  const long number = std::strtol(value.c_str(), nullptr, 10);
  // A long digit string that overflows is caught by ERANGE. With bounds that fit an int, the
  // narrowing below then loses nothing.
  if (errno == ERANGE || number < lo || number > hi) return std::nullopt;
  return int(number);
}

std::string range(int lo, int hi) { return std::to_string(lo) + ".." + std::to_string(hi); }

// "1..64 (default 5)"
std::string range_and_default(int lo, int hi, int default_value) {
  return range(lo, hi) + " (default " + std::to_string(default_value) + ")";
}

// The value into `field` when it is a whole number within [lo, hi]; otherwise the usage
// error "invalid OPTION 'VALUE' (want WHAT, LO..HI)" and the field stays as it was.
std::optional<std::string> set_whole_number(int& field, const std::string& value, int lo, int hi,
                                            const std::string& option, const std::string& what) {
  // Parsed into a local first, so a refused value leaves the field untouched.
  const std::optional<int> number = whole_number_in(value, lo, hi);
  if (!number) return "invalid " + option + " '" + value + "' (want " + what + ", " + range(lo, hi) + ")";
  field = *number;
  return std::nullopt;
}

std::optional<std::string> set_flag(bool& flag) {
  flag = true;
  return std::nullopt;
}

}  // namespace

AppOptionTable heatstrip_option_table(HeatstripOptions& options) {
  // References into the caller's object, so the actions that capture them stay valid after this
  // function returns; local copies would dangle.
  SensorChoice& sensors = options.sensors;
  RunPlan& plan = options.plan;
  // A fresh plan, so the help text shows the built-in defaults even if the caller's options
  // already differ.
  const RunPlan defaults;
  return {
      // name, value, help, message when the value is missing, what it sets
      {"--distinct", "", "each sensor once, under a name that tells it apart", "",
       [&sensors](const std::string&) { return set_flag(sensors.distinct); }},
      {"--hide", "PATTERN", "leave out sensors whose name matches (glob; repeatable)", "--hide needs a pattern",
       [&sensors](const std::string& pattern) -> std::optional<std::string> {
         // Appended, so a repeated --hide adds to the earlier patterns instead of replacing them.
         sensors.hidden_patterns.push_back(pattern);
         return std::nullopt;
       }},
      {"--samples", "N",
       "readings per sensor, " + range_and_default(min_samples, max_samples, defaults.samples) +
           "; a watch has no count",
       "--samples needs N",
       [&options](const std::string& value) {
         // Kept apart from the count, because a count typed by the user may equal the default and
         // options_conflict must still refuse it in a watch.
         options.samples_given = true;
         return set_samples(options.plan, value);
       }},
      {"--every", "SECONDS",
       "whole seconds between readings, " + range_and_default(min_interval_s, max_interval_s, defaults.interval_s) +
           ", 1 or more in a watch",
       "--every needs seconds", [&plan](const std::string& value) { return set_every(plan, value); }},
      {"--watch", "", "read until stopped (Stop, closing the window, SIGINT/SIGTERM)", "",
       [&plan](const std::string&) { return set_flag(plan.watch); }},
      {"--span", "DURATION", "how far back a watch's chart reaches, 10s..24h (default 10m)", "--span needs a duration",
       [&options](const std::string& value) {
         options.span_given = true;
         return set_span(options.plan, value);
       }},
      {"--record", "FILE.csv", "append every reading as a CSV row (- for standard output)", "--record needs a file",
       [&options](const std::string& path) -> std::optional<std::string> {
         options.record_path = path;
         return std::nullopt;
       }},
      {"--prom-file", "PATH.prom", "write each reading for node_exporter's textfile collector",
       "--prom-file needs a file",
       [&options](const std::string& path) { return set_prom_file(options, path); }},
      {"--console", "", "no window: take the run, print the table, exit", "",
       [&options](const std::string&) { return set_flag(options.console); }},
      {"--json", "", "like --console, but JSON on stdout (a watch: a line a reading)", "",
       [&options](const std::string&) { return set_flag(options.json); }},
      {"--check", "", "no window: one line and status 0-3 for monitoring (Nagios, Icinga)", "",
       [&options](const std::string&) { return set_flag(options.check); }},
      {"--limit", "GLOB:KIND=VAL", "own high/crit limits, as 'Core*:high=80,crit=95' (repeatable)",
       "--limit needs PATTERN:KIND=VALUE",
       [&options](const std::string& value) { return add_limit_override(options.limits, value); }},
      {"--on-alarm", "COMMAND", "run COMMAND (sh -c) on each alarm; HEATSTRIP_* in its environment",
       "--on-alarm needs a command",
       [&options](const std::string& command) -> std::optional<std::string> {
         options.alarm_command = command;
         return std::nullopt;
       }},
      {"--fahrenheit", "", "show degrees F (JSON, --record and the log stay in C)", "",
       [&options](const std::string&) -> std::optional<std::string> {
         options.unit = TemperatureUnit::fahrenheit;
         return std::nullopt;
       }},
  };
}

std::optional<std::string> set_samples(RunPlan& plan, const std::string& value) {
  return set_whole_number(plan.samples, value, min_samples, max_samples, "--samples", "a whole number");
}

// The stricter minimum of a watch is left to options_conflict, since --watch may come later on the
// command line.
std::optional<std::string> set_every(RunPlan& plan, const std::string& value) {
  return set_whole_number(plan.interval_s, value, min_interval_s, max_interval_s, "--every", "whole seconds");
}

std::optional<std::string> set_span(RunPlan& plan, const std::string& value) {
  const std::string invalid = "invalid --span '" + value + "' (want 10s..24h, as 30s, 10m or 2h)";
  // The shortest duration is one digit and a unit; this also keeps back() off an empty string.
  if (value.size() < 2) return invalid;
  const char unit = value.back();
  // An unknown unit becomes 0, which is refused below together with a bad number.
  const int unit_seconds = unit == 's' ? 1 : unit == 'm' ? 60 : unit == 'h' ? 3600 : 0;
  const std::optional<int> number = whole_number_in(value.substr(0, value.size() - 1), 1, max_span_s);
  if (unit_seconds == 0 || !number) return invalid;
  // The number is already capped at max_span_s, so the product stays small. "2h" gives 2 * 3600 =
  // 7200 seconds, while "25h" passes the cap on the bare number, gives 90000 and is refused by the
  // range test that follows.
  const long seconds = long(*number) * unit_seconds;
  if (seconds < min_span_s || seconds > max_span_s) return invalid;
  plan.span_s = int(seconds);
  return std::nullopt;
}

std::optional<std::string> set_prom_file(HeatstripOptions& options, const std::string& path) {
  constexpr std::string_view suffix = ".prom";
  // Without a slash rfind returns npos, and npos + 1 wraps to 0, so the whole path is the name. A
  // path that ends in a slash leaves an empty name, which is refused.
  const std::string_view name = std::string_view(path).substr(path.rfind('/') + 1);
  // The length test refuses a bare ".prom", which would otherwise pass as ending in the suffix.
  if (name.size() <= suffix.size() || !name.ends_with(suffix)) {
    return "invalid --prom-file '" + path + "' (want a file name ending in .prom, the files node_exporter reads)";
  }
  options.prom_path = path;
  return std::nullopt;
}

bool runs_without_window(const HeatstripOptions& options) {
  return options.console || options.json || options.check;
}

// Looks at the raw arguments instead of parsed options, because a usage error can end parsing
// before --check is reached.
int usage_error_status(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--check") return 3;
  }
  return 2;
}

// The first conflict found is the one reported, so the order of the tests decides the message when
// several apply.
std::optional<std::string> options_conflict(const HeatstripOptions& options, const CommonOptions& common) {
  if (options.console && options.json) return "--console and --json exclude each other";
  // Console and json together have already returned above, so just one of them is set here and the
  // message can name it.
  if (options.check && (options.console || options.json)) {
    return std::string("--check and ") + (options.console ? "--console" : "--json") + " exclude each other";
  }
  if (options.check && options.plan.watch) return "--check takes one run, not a --watch";
  if (options.check && records_to_standard_output(options)) {
    return "--check and --record - both write to standard output";
  }
  if (options.plan.watch && options.samples_given) {
    return "--watch and --samples exclude each other: a watch has no count";
  }
  // Tests the plan's interval whether it was typed or is the default.
  if (options.plan.watch && options.plan.interval_s < min_watch_interval_s) {
    return "--watch needs --every 1 or more (a watch without a pause would spin)";
  }
  if (options.span_given && !options.plan.watch) return "--span needs --watch";
  if (options.json && records_to_standard_output(options)) {
    return "--json and --record - both write to standard output";
  }
  // The remaining tests concern options that need a window, so a run with a window has passed
  // everything by now.
  if (!runs_without_window(options)) return std::nullopt;
  if (!common.screenshot_path.empty()) return "--screenshot needs a window";
  // A width of 0 counts as no geometry requested.
  if (common.width != 0) return "--geometry needs a window";
  if (common.fullscreen) return "--fullscreen needs a window";
  return std::nullopt;
}
