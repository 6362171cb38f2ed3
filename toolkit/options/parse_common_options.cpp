/*
 * Parses an application's command line in one walk from left to right. Each argument reaches a
 * handler that stores into the caller's CommonOptions, moves the walk's index over any value it
 * consumes, and returns go_on or the result that ends the parse. Common options are tried first,
 * then the application's table rows, then its listed names; other arguments are collected in
 * app_args. Once the walk is through, the environment may supply the theme, and the render mode
 * and rounded look are set from the finished record.
 */
#include "toolkit/options/parse_common_options.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/options/app_option_table.h"
#include "toolkit/options/common_options.h"
#include "toolkit/options/option_values.h"
#include "toolkit/options/usage.h"
#include "toolkit/render/render_mode.h"
#include "toolkit/render/rounded_look.h"
#include "toolkit/render/theme.h"

namespace {

// The values parse_common_options returns; a handler returns go_on to let the walk go on.
constexpr int go_on = 0;
// Text the user asked for was printed; the remaining arguments stay unread and the final steps do
// not run.
constexpr int info_printed = 1;
constexpr int usage_error = 2;

// Holds references only, so the strings and tables behind it must outlive the parse.
struct AppDescription {
  const std::string& name;
  const std::string& version;
  const std::string& options_text;
  const std::vector<std::string>& option_names;
  const std::vector<std::string>& log_field_names;
  const AppOptionTable& option_table;
};

// The state handlers share. index stands on the argument being handled; a handler that takes a
// value leaves it on that value, and the loop in parse then steps past it.
struct Walk {
  int argc;
  char** argv;
  int index;
  const AppDescription& app;
  CommonOptions& options;
  FILE* out;
  FILE* err;

  std::string_view current() const { return argv[index]; }
};

bool starts_with(std::string_view text, std::string_view prefix) {
  // substr stops at the end of a shorter text, which then compares unequal.
  return text.substr(0, prefix.size()) == prefix;
}

// [SECTION] Reporting

// Bare --theme on standard output, after an unknown id on standard error.
void write_theme_listing(FILE* stream) {
  std::fputs("Available themes (--theme <name> or QUILLKIT_THEME=<name>):\n", stream);
  for (const Theme& theme : all_themes()) {
    std::fprintf(stream, "  %-20s %s (%s)\n", theme.id, theme.description,
                 theme.dark ? "dark" : "light");
  }
  std::fflush(stream);
}

void report_unknown_theme(FILE* stream, std::string_view id) {
  // A view need not end in a null byte, so its length is passed as the precision.
  std::fprintf(stream, "error: unknown theme '%.*s'\n", int(id.size()), id.data());
  write_theme_listing(stream);
}

// Returns usage_error so that a handler can report and end the walk in one statement.
int option_error(const Walk& walk, const std::string& message) {
  std::string usage = build_usage(walk.app.name, walk.app.options_text, walk.app.log_field_names);
  std::fprintf(walk.err, "error: %s\n%s", message.c_str(), usage.c_str());
  std::fflush(walk.err);
  return usage_error;
}

int print_text(const Walk& walk, const std::string& text) {
  std::fputs(text.c_str(), walk.out);
  std::fflush(walk.out);
  return info_printed;
}

// [SECTION] Values

// After the first "=" of the argument, else the next argument whatever it looks like.
std::optional<std::string> option_value(Walk& walk) {
  // "--logging=a=b" gives "a=b", and "--logging=" gives an empty string. Only a missing next
  // argument gives nullopt, so handlers that refuse empty values test for both.
  std::string_view argument = walk.current();
  std::size_t equals = argument.find('=');
  if (equals != std::string_view::npos) return std::string(argument.substr(equals + 1));
  if (walk.index + 1 >= walk.argc) return std::nullopt;
  ++walk.index;
  return std::string(walk.argv[walk.index]);
}

// The exact form, or the "=" form as a prefix.
bool is_option(std::string_view argument, std::string_view name) {
  // The "=" keeps a longer name such as "--intervals" from matching "--interval".
  return argument == name || starts_with(argument, std::string(name) + "=");
}

// Shared by the option and the environment variable. An unknown id leaves both theme pointers
// null, and the usage error ends the parse before the rounded look is applied.
int pick_theme(const Walk& walk, std::string_view id) {
  const Theme* theme = find_theme(id);
  walk.options.theme = theme;
  current_theme = theme;
  if (theme) return go_on;
  report_unknown_theme(walk.err, id);
  return usage_error;
}

// [SECTION] One handler per option

int on_theme(Walk& walk) {
  constexpr std::string_view with_equals = "--theme=";
  std::string_view argument = walk.current();
  if (starts_with(argument, with_equals)) {
    return pick_theme(walk, argument.substr(with_equals.size()));
  }
  // Unlike option_value, this does not take a following option as the value: "--theme
  // --fullscreen" prints the listing and ends the parse, while "--theme dark" looks up "dark".
  bool has_id = walk.index + 1 < walk.argc && !starts_with(walk.argv[walk.index + 1], "--");
  if (!has_id) {
    write_theme_listing(walk.out);
    return info_printed;
  }
  ++walk.index;
  return pick_theme(walk, walk.current());
}

int on_geometry(Walk& walk) {
  std::optional<std::string> value = option_value(walk);
  if (!value) return option_error(walk, "--geometry needs WxH");
  std::optional<Geometry> geometry = parse_geometry(*value);
  if (!geometry) {
    return option_error(walk, "invalid --geometry '" + *value + "' (want WxH, 200x150..7680x4320)");
  }
  walk.options.width = geometry->width;
  walk.options.height = geometry->height;
  return go_on;
}

int on_screenshot(Walk& walk) {
  std::optional<std::string> value = option_value(walk);
  if (!value || value->empty()) return option_error(walk, "--screenshot needs a file");
  walk.options.screenshot_path = *value;
  return go_on;
}

int on_logging(Walk& walk) {
  // An application without log fields is refused before any value is looked at, so the message is
  // the same with or without one.
  if (walk.app.log_field_names.empty()) {
    return option_error(walk, "--logging not supported by this app");
  }
  std::optional<std::string> value = option_value(walk);
  if (!value || value->empty()) return option_error(walk, "--logging needs a file");
  walk.options.logging_path = *value;
  return go_on;
}

int on_interval(Walk& walk) {
  if (walk.app.log_field_names.empty()) {
    return option_error(walk, "--interval not supported by this app (logging is N/A, see README)");
  }
  std::optional<std::string> value = option_value(walk);
  if (!value) return option_error(walk, "--interval needs seconds");
  // An empty value needs no test of its own: it reads as 0, which is below the shortest interval.
  IntervalValue interval = parse_interval(*value);
  walk.options.interval_seconds = interval.seconds;
  if (!interval.valid) {
    return option_error(walk, "invalid --interval '" + *value + "' (" + interval_rule + ")");
  }
  return go_on;
}

int on_render_mode(Walk& walk) {
  std::optional<std::string> value = option_value(walk);
  if (!value || value->empty()) {
    return option_error(walk, "--render-mode needs immediate|dirty|retained");
  }
  // Only the name is kept here. hand_over_render_mode looks it up again after the walk, so a later
  // usage error leaves the process-wide mode untouched.
  if (!render_mode_named(*value)) {
    return option_error(walk,
                        "invalid --render-mode '" + *value + "' (want immediate|dirty|retained)");
  }
  walk.options.render_mode_name = *value;
  return go_on;
}

// A row with a value also matches its "=" form; a flag row matches only its exact name. With
// duplicate names the first row wins.
const AppOption* find_table_option(const Walk& walk, std::string_view argument) {
  for (const AppOption& option : walk.app.option_table) {
    if (argument == option.name) return &option;
    if (!option.value_name.empty() && starts_with(argument, option.name + "=")) return &option;
  }
  return nullptr;
}

// Every argument it consumes goes to app_args too, as the application typed it.
int on_table_option(Walk& walk, const AppOption& option) {
  walk.options.app_args.emplace_back(walk.current());
  std::string value;
  if (!option.value_name.empty()) {
    // Decided before option_value moves the index, since current() is the value afterwards.
    // "--hide foo" adds "--hide" and "foo" to app_args; "--hide=foo" is already there as one
    // argument.
    const bool separate = walk.current() == option.name;
    std::optional<std::string> given = option_value(walk);
    if (given && separate) walk.options.app_args.push_back(*given);
    if (!given || given->empty()) return option_error(walk, option.missing_value_message);
    value = *given;
  }
  // Runs during the walk, so common options further right are not stored yet when apply is called.
  if (std::optional<std::string> message = option.apply(value)) return option_error(walk, *message);
  return go_on;
}

// A listed name ending in "=" is a prefix: "--size=" accepts "--size=4" but not a bare "--size",
// which needs an entry of its own.
bool is_app_option(const Walk& walk, std::string_view argument) {
  for (const std::string& name : walk.app.option_names) {
    if (argument == name) return true;
    if (!name.empty() && name.back() == '=' && starts_with(argument, name)) return true;
  }
  return false;
}

int on_other(Walk& walk) {
  std::string_view argument = walk.current();
  if (const AppOption* option = find_table_option(walk, argument)) return on_table_option(walk, *option);
  // Only arguments with two dashes can be unknown. A plain word or "-x" goes to the application
  // unchecked, which is also how the separate value of a listed name gets through.
  if (starts_with(argument, "--") && !is_app_option(walk, argument)) {
    return option_error(walk, "unknown option " + std::string(argument));
  }
  walk.options.app_args.emplace_back(argument);
  return go_on;
}

// Returns go_on, or the result that ends the walk.
int on_argument(Walk& walk) {
  // Options without a value are compared whole, so "--fullscreen=1" is not taken here and falls
  // through to on_other.
  std::string_view argument = walk.current();
  CommonOptions& options = walk.options;
  const AppDescription& app = walk.app;
  if (argument == "--help" || argument == "-h") {
    return print_text(walk, build_usage(app.name, app.options_text, app.log_field_names));
  }
  if (argument == "--version") return print_text(walk, app.name + " " + app.version + "\n");
  if (argument == "--theme" || starts_with(argument, "--theme=")) return on_theme(walk);
  if (is_option(argument, "--geometry")) return on_geometry(walk);
  if (argument == "--fullscreen") {
    options.fullscreen = true;
    return go_on;
  }
  if (is_option(argument, "--screenshot")) return on_screenshot(walk);
  if (argument == "--verbose" || argument == "--quiet") {
    // The last of the two on the line wins.
    options.verbosity = argument == "--verbose" ? 1 : -1;
    return go_on;
  }
  if (is_option(argument, "--logging")) return on_logging(walk);
  if (is_option(argument, "--interval")) return on_interval(walk);
  if (argument == "--prerender") {
    options.prerender = true;
    return go_on;
  }
  if (is_option(argument, "--render-mode")) return on_render_mode(walk);
  return on_other(walk);
}

// [SECTION] Final steps

int theme_from_environment(const Walk& walk) {
  // A theme from the command line takes precedence. An unset or empty variable is ignored, but an
  // unknown id in it is a usage error just as with --theme.
  if (walk.options.theme) return go_on;
  const char* id = std::getenv("QUILLKIT_THEME");
  if (!id || !*id) return go_on;
  return pick_theme(walk, id);
}

void hand_over_render_mode(const CommonOptions& options) {
  const std::string& name = options.render_mode_name;
  if (!name.empty()) render_mode() = render_mode_named(name).value_or(RenderMode::retained);
  // Comes second so that it overrides the name: "--render-mode=dirty --prerender" ends as
  // retained. With neither option the mode stays as it was.
  if (options.prerender) render_mode() = RenderMode::retained;
}

int parse(int argc, char** argv, const AppDescription& app, CommonOptions& options, FILE* out, FILE* err) {
  // Starts at 1 to skip the program name. The options are not reset first, so fields no argument
  // sets keep what the caller put there.
  Walk walk{argc, argv, 1, app, options, out, err};
  for (; walk.index < argc; ++walk.index) {
    if (walk.current() == "--logic") {
      // Passes --logic and everything after it on unexamined, even --help. The walk must reach it
      // as an argument of its own: in "--screenshot --logic" it is the file name.
      for (; walk.index < argc; ++walk.index) options.app_args.emplace_back(walk.current());
      break;
    }
    int result = on_argument(walk);
    if (result != go_on) return result;
  }
  // These steps wait for the whole line, because a --theme anywhere on it must beat the
  // environment and the rounded look depends on the final theme.
  if (int result = theme_from_environment(walk); result != go_on) return result;
  hand_over_render_mode(options);
  apply_rounded_look(options.theme);
  return go_on;
}

const AppOptionTable no_option_table;
const std::vector<std::string> no_option_names;

}  // namespace

// For applications that bring their own usage text and names: their options are only checked and
// collected in app_args, with no apply call.
int parse_common_options(int argc, char** argv, const std::string& app_name,
                         const std::string& version, const std::string& app_options_text,
                         const std::vector<std::string>& app_option_names,
                         const std::vector<std::string>& log_field_names, CommonOptions& options,
                         FILE* out, FILE* err) {
  AppDescription app{app_name, version, app_options_text, app_option_names, log_field_names,
                     no_option_table};
  return parse(argc, argv, app, options, out, err);
}

int parse_common_options(int argc, char** argv, const std::string& app_name,
                         const std::string& version, const std::string& app_options_text,
                         const std::vector<std::string>& app_option_names,
                         const std::vector<std::string>& log_field_names, CommonOptions& options) {
  return parse_common_options(argc, argv, app_name, version, app_options_text, app_option_names,
                              log_field_names, options, stdout, stderr);
}

int parse_common_options(int argc, char** argv, const std::string& app_name,
                         const std::string& version, const AppOptionTable& app_option_table,
                         const std::vector<std::string>& log_field_names, CommonOptions& options,
                         FILE* out, FILE* err) {
  // Kept in a local because AppDescription refers to it until parse returns. An empty table gives
  // empty text, so the usage shows no "app options:" heading without rows.
  const std::string options_text =
      app_option_table.empty() ? std::string() : app_options_usage_text(app_option_table);
  AppDescription app{app_name, version, options_text, no_option_names, log_field_names,
                     app_option_table};
  return parse(argc, argv, app, options, out, err);
}

int parse_common_options(int argc, char** argv, const std::string& app_name,
                         const std::string& version, const AppOptionTable& app_option_table,
                         const std::vector<std::string>& log_field_names, CommonOptions& options) {
  return parse_common_options(argc, argv, app_name, version, app_option_table, log_field_names,
                              options, stdout, stderr);
}
