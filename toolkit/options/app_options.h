#pragma once
#include <string>
#include <vector>

struct Theme;

// The parsed common options of an application of the toolkit.
struct AppOptions {
  const Theme* theme = nullptr;
  int width = 0;
  int height = 0;
  bool fullscreen = false;
  std::string screenshot_path;
  int verbosity = 0;
  std::string logging_path;
  double interval_seconds = 5.0;
  std::string render_mode_name;
  bool prerender = false;
  std::vector<std::string> app_args;
};

// The process-wide instance, filled once by parse_common_options.
extern AppOptions app_options;
