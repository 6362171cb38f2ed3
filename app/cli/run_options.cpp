/*
 * Holds the run's own options, checks their values and finds combinations that cannot work. Each
 * setter writes its field only after the value has passed, so a refused value leaves the earlier
 * one standing. The conflict check compares options with one another and therefore belongs after
 * all of them are parsed.
 */
#include "app/cli/run_options.h"

#include <cerrno>
#include <cstdlib>

#include "app/monitor/monitor_state.h"
#include "toolkit/options/common_options.h"

RunOptions run_options;

namespace {

// Plain decimal digits and nothing else, within [lo, hi].
std::optional<int> whole_number_in(const std::string& value, long lo, long hi) {
  // strtol alone would accept " 5", "+5" and "5x"; the digit test refuses them first.
  if (value.empty() || value.find_first_not_of("0123456789") != value.npos) return std::nullopt;
  errno = 0;
  const long number = std::strtol(value.c_str(), nullptr, 10);
  // On overflow strtol returns a clamped number and sets errno, which it never clears itself,
  // hence the reset above. The range is checked on the long, before narrowing to int could change
  // the number.
  if (errno == ERANGE || number < lo || number > hi) return std::nullopt;
  return int(number);
}

}  // namespace

std::optional<std::string> set_samples(RunOptions& options, const std::string& value) {
  const std::optional<int> samples = whole_number_in(value, 1, max_samples);
  if (!samples) return "invalid --samples '" + value + "' (want a whole number, 1..64)";
  options.samples = *samples;
  return std::nullopt;
}

std::optional<std::string> set_every(RunOptions& options, const std::string& value) {
  // Zero is a valid interval, whereas --samples starts at 1.
  const std::optional<int> seconds = whole_number_in(value, 0, max_interval_s);
  if (!seconds) return "invalid --every '" + value + "' (want whole seconds, 0..3600)";
  options.every_s = *seconds;
  return std::nullopt;
}

bool runs_without_window(const RunOptions& options) { return options.console || options.json; }

std::optional<std::string> run_options_conflict(const RunOptions& options, const CommonOptions& common) {
  if (options.console && options.json) return "--console and --json exclude each other";
  if (!runs_without_window(options)) return std::nullopt;
  if (!common.screenshot_path.empty()) return "--screenshot needs a window";
  // A width of 0 stands for no geometry given.
  if (common.width != 0) return "--geometry needs a window";
  if (common.fullscreen) return "--fullscreen needs a window";
  return std::nullopt;
}
