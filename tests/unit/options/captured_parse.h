#pragma once
#include <string>
#include <vector>

#include "toolkit/options/app_option_table.h"
#include "toolkit/options/common_options.h"
#include "toolkit/render/render_mode.h"

// The outcome of one parse_common_options call with its two streams captured.
struct CapturedParse {
  int result = -1;
  std::string out;
  std::string err;
  CommonOptions options;
};

// Runs the parser on "prog" + args with in-memory streams.
CapturedParse run_parser(const std::vector<std::string>& args, const std::string& app_name,
                         const std::string& version, const std::string& app_options_text,
                         const std::vector<std::string>& app_option_names,
                         const std::vector<std::string>& log_field_names);
// The same for an application that hands the parser a table of its own options.
CapturedParse run_table_parser(const std::vector<std::string>& args, const std::string& app_name,
                               const AppOptionTable& app_option_table,
                               const std::vector<std::string>& log_field_names,
                               const std::string& version = "0.1");

// Puts the process-wide state the parser writes back to its start: no theme, rounding off,
// and the render mode at `mode` (so a test sees whether the parser assigned it).
void reset_parser_state(RenderMode mode);
