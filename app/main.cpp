#include <X11/Xlib.h>

#include <optional>

#include "app/app_state.h"
#include "app/app_styles_setup.h"
#include "app/event_loop.h"
#include "app/heatstrip_options.h"
#include "app/main_window.h"
#include "app/monitor_actions.h"
#include "app/monitor_state.h"
#include "app/monitor_window.h"
#include "app/run_logging.h"
#include "app/window_view.h"
#include "toolkit/options/app_options.h"
#include "toolkit/options/parse_common_options.h"
#include "toolkit/render/x_errors.h"

namespace {

// The exit status when the options end the run: 0 after help, version or the theme list,
// 2 after a usage error (already reported).
std::optional<int> parse_options(int argc, char** argv) {
  HeatstripOptions own;
  switch (parse_common_options(argc, argv, application_name, application_version,
                               heatstrip_option_table(own), log_field_names, app_options)) {
    case 0:
      monitor_state().sensor_choice = own.sensors;
      return std::nullopt;
    case 1:
      return 0;
    default:
      return 2;
  }
}

}  // namespace

int main(int argc, char** argv) {
  // The capture worker shares the connection, so thread support comes before any X call.
  XInitThreads();
  if (std::optional<int> status = parse_options(argc, argv)) return *status;
  app_theme = app_options.theme;
  if (!open_app_display()) return 1;
  // Before the worker exists: a read-back of a window partly off the screen must fail
  // quietly rather than end the process.
  install_x_error_handler();
  create_app_window();
  start_logging_and_capture();
  show_app_window();
  setup_app_styles();
  build_monitor_window();
  monitor_view() = window_monitor_view();
  // The window opens with a first reading and a live run with the entries' defaults.
  sample_now();
  run_event_loop();
  return 0;
}
