#pragma once
#include <cstdio>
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

// 0: go on; 1: information printed (exit 0); 2: usage error reported (exit 2).
int parse_common_options(int argc, char** argv, const std::string& app_name,
                         const std::string& version, const std::string& app_options_text,
                         const std::vector<std::string>& app_option_names,
                         const std::vector<std::string>& log_field_names, AppOptions& options);
// The same, writing its texts to `out` (help, version, bare theme list) and `err` (errors).
int parse_common_options(int argc, char** argv, const std::string& app_name,
                         const std::string& version, const std::string& app_options_text,
                         const std::vector<std::string>& app_option_names,
                         const std::vector<std::string>& log_field_names, AppOptions& options,
                         FILE* out, FILE* err);

std::string build_usage(const std::string& app_name, const std::string& app_options_text,
                        const std::vector<std::string>& log_field_names);
