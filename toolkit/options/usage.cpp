/*
 * Assembles the usage text as one string and prints nothing itself. The parts go in a fixed order:
 * usage line, the application's own options, the common options, then logging. The list of log
 * fields decides the last part, which is either the two logging options or a note that the
 * application has none.
 */
#include "toolkit/options/usage.h"

#include "toolkit/options/option_values.h"

namespace {

// Ranges and defaults are spelled out here by hand, so a change to one of these options has to be
// repeated in this text.
constexpr const char* common_block =
    "common options:\n"
    "  --help                 show this help and exit 0 (no GUI)\n"
    "  --version              print app name + version and exit 0\n"
    "  --theme <name>         color theme (bare --theme lists themes, exit 0)\n"
    "  --theme=<name>         same; QUILLKIT_THEME env fallback, CLI wins\n"
    "  --geometry WxH         window size, 200x150..7680x4320\n"
    "  --fullscreen           fullscreen window\n"
    "  --screenshot FILE.png  capture own window after settle, then exit\n"
    "  --verbose / --quiet    log verbosity\n"
    "  --render-mode MODE     immediate|dirty|retained (default retained;\n"
    "                         QUILLKIT_RENDER_MODE env fallback)\n"
    "  --prerender            retained + warm caches on first frame\n";

constexpr const char* logging_not_supported =
    "  --logging/--interval   not supported by this app: one-shot file/content\n"
    "operation, no sampled state (see README)\n";

}  // namespace

std::string build_usage(const std::string& app_name, const std::string& app_options_text,
                        const std::vector<std::string>& log_field_names) {
  std::string usage = "usage: " + app_name + " [common options] [app options]\n";
  // The newline is added here, so the application's text should come without a final one; an empty
  // text leaves no blank line.
  if (!app_options_text.empty()) usage += app_options_text + "\n";
  usage += common_block;
  if (log_field_names.empty()) {
    usage += logging_not_supported;
    return usage;
  }
  usage += "  --logging FILE.csv     CSV log (append; header timestamp,app,event";
  // Fields "cpu" and "mem" make the line end in "timestamp,app,event,cpu,mem)".
  for (const std::string& name : log_field_names) usage += "," + name;
  usage += ")\n";
  usage += "  --interval SECONDS     logging sample interval (default 5, ";
  usage += interval_rule;
  usage += ")\n";
  return usage;
}
