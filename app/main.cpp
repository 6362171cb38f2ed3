#include <X11/Xlib.h>
#include <fcntl.h>
#include <malloc.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>

#include "app/sensors/reader_pool.h"
#include "app/app_state.h"
#include "app/window/event_loop.h"
#include "app/cli/headless_run.h"
#include "app/cli/console_output.h"
#include "app/cli/heatstrip_options.h"
#include "app/cli/run_alarms.h"
#include "app/cli/run_prom_file.h"
#include "app/cli/run_recording.h"
#include "app/monitor/monitor_state.h"
#include "app/window/window_actions.h"
#include "toolkit/options/common_options.h"
#include "toolkit/options/parse_common_options.h"
#include "toolkit/options/usage.h"

// The handler an exception nobody catches ends the program through. libstdc++'s own names
// the exception's type, and for that links in a demangler of some 40 kB, all of it
// resident; defining the handler here keeps it out of the program.
namespace __cxxabiv1 {
extern std::terminate_handler __terminate_handler;
std::terminate_handler __terminate_handler = [] {
  if (std::exception_ptr thrown = std::current_exception()) {
    try {
      std::rethrow_exception(thrown);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "heatstrip: terminated by an uncaught exception: %s\n", e.what());
    } catch (...) {
      std::fputs("heatstrip: terminated by an uncaught exception\n", stderr);
    }
  }
  std::abort();
};
}  // namespace __cxxabiv1

namespace {

// Runs first, before anything opens a file. A descriptor 0, 1 or 2 that the caller left
// closed (`heatstrip >&-`) is opened on /dev/null: otherwise the next file opened, the X
// connection, would get it, and the console table would be written into the X socket.
void open_closed_standard_descriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1) continue;
    // open returns the lowest free descriptor, which is this one.
    int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != fd) {
      dup2(opened, fd);
      close(opened);
    }
  }
}

// Reported as the parser reports its own usage errors.
int usage_error(const AppOptionTable& table, const std::string& message) {
  const std::string usage = build_usage(application_name, app_options_usage_text(table), log_field_names);
  std::fprintf(stderr, "error: %s\n%s", message.c_str(), usage.c_str());
  return 2;
}

// The exit status when the options end the run: 0 after help, version or the theme list,
// 2 after a usage error (already reported).
std::optional<int> parse_options(int argc, char** argv, CommonOptions& common, HeatstripOptions& own) {
  const AppOptionTable table = heatstrip_option_table(own);
  switch (parse_common_options(argc, argv, application_name, application_version, table, log_field_names,
                               common)) {
    case 0:
      break;
    case 1:
      return 0;
    default:
      return 2;
  }
  // Combinations are only known once every option has been read.
  if (std::optional<std::string> message = options_conflict(own, common)) {
    return usage_error(table, *message);
  }
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  open_closed_standard_descriptors();
  // The sensor readers and the capture worker allocate little, but each thread's first
  // allocation would give it an arena of its own, with pages of its own: one arena for
  // all keeps some 100 to 200 kB out of the resident set, and their locks are seldom met.
  mallopt(M_ARENA_MAX, 1);
  // A reader that went away (`heatstrip | head -n1`) must not end the run: a write to the
  // broken pipe merely fails and the window keeps working.
  signal(SIGPIPE, SIG_IGN);
  CommonOptions common;
  HeatstripOptions own;
  if (std::optional<int> status = parse_options(argc, argv, common, own)) {
    return *status == 2 ? usage_error_status(argc, argv) : *status;
  }
  // A run without a window makes no X call at all: it works where no display exists.
  if (runs_without_window(own)) return run_without_window(own, common);
  // A refused record must end the start before the window is made.
  if (!own.record_path.empty() && !start_recording(own, window_console())) return 2;
  if (!own.prom_path.empty() && !start_prom_file(own.prom_path)) return 2;
  // The capture worker shares the connection, so thread support comes before any other X call.
  XInitThreads();
  monitor_state().sensor_choice = own.sensors;
  monitor_state().limit_overrides = own.limits;
  monitor_state().unit = own.unit;
  start_alarm_command(own.alarm_command);
  monitor_state().sampler.use_readers(&reader_pool());
  if (!start_monitor_window(common, own.plan)) return 1;
  // The window opens with a first reading and a live run of the plan its entries show.
  sample_now();
  run_event_loop();
  return 0;
}
