#pragma once
#include <string>
#include <vector>

struct Theme;

// The options every application of the toolkit accepts, as parse_common_options fills
// them. The application owns the record and hands each part the fields it needs; its own
// options are the rows of an AppOptionTable (app_option_table.h).
struct CommonOptions {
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
