#pragma once
#include <string>

// The usage text the option parser prints, written out here apart from the parser's own
// copy so that the tests check it independently. Every application shares the common
// block; what follows it depends on whether the application logs.
namespace expected_usage {

inline const std::string common_block =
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

// The logging lines of an application that logs heatstrip's fields.
inline const std::string heatstrip_logging =
    "  --logging FILE.csv     CSV log (append; header timestamp,app,event,max_temp_millic,battery_percent)\n"
    "  --interval SECONDS     logging sample interval (default 5, must be a number >= 0.001)\n";

// The logging lines of an application that logs nothing.
inline const std::string logging_not_supported =
    "  --logging/--interval   not supported by this app: one-shot file/content\n"
    "operation, no sampled state (see README)\n";

// The whole text: the usage line, the application's own lines (each ending in a newline;
// empty: none), the common block and the logging lines.
inline std::string usage(const std::string& app_name, const std::string& app_lines,
                         const std::string& logging_lines) {
  return "usage: " + app_name + " [common options] [app options]\n" + app_lines + common_block +
         logging_lines;
}

}  // namespace expected_usage
