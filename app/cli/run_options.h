#pragma once
#include <optional>
#include <string>

struct CommonOptions;

// This application's own options beyond discovery: the run's numbers and the reports
// that need no window.
struct RunOptions {
  int samples = 5;  // --samples: readings per sensor, 1..64
  int every_s = 1;  // --every: whole seconds between readings, 0..3600
  bool console = false;
  bool json = false;
};

// What the window's entries start with; the entry copies the parsed options here.
extern RunOptions run_options;

/* Option values: a returned message is the usage error */
std::optional<std::string> set_samples(RunOptions& options, const std::string& value);
std::optional<std::string> set_every(RunOptions& options, const std::string& value);

/* After parsing */
bool runs_without_window(const RunOptions& options);
// --console with --json, or a window-only common option in a run without a window.
std::optional<std::string> run_options_conflict(const RunOptions& options, const CommonOptions& common);
