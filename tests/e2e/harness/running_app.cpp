/*
 * Starts a program on a private X server and hands back the object that owns its process and its
 * window connection. launch checks its preconditions, connects to the server, builds the
 * environment, starts the process and then waits for the window. A failure is recorded in the
 * running test and the object is returned all the same, so callers get a non-null pointer and ask
 * has_window() instead. The destructor kills the process and takes a last look at its standard
 * error.
 */
#include "tests/e2e/harness/running_app.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>

#include "tests/e2e/harness/sanitizer_runs.h"
#include "tests/e2e/harness/sysfs_fixture.h"
#include "tests/support/sysfs_tree.h"
#include "tests/support/xvfb_server.h"

extern char** environ;

namespace e2e {
namespace {

// rfind with position 0 is a starts-with test. The equals sign in the first prefix limits it to
// that one name: DISPLAY=:0 is dropped, while DISPLAY_MODE=x would pass.
bool inherited(const std::string& assignment) {
  return assignment.rfind("DISPLAY=", 0) != 0 && assignment.rfind("QUILLKIT_", 0) != 0;
}

std::vector<std::string> environment_for(const LaunchOptions& options,
                                         const std::string& display_name) {
  std::map<std::string, std::string> variables;
  for (char** assignment = environ; *assignment; ++assignment) {
    std::string text = *assignment;
    size_t equals = text.find('=');
    if (equals == std::string::npos || !inherited(text)) continue;
    variables[text.substr(0, equals)] = text.substr(equals + 1);
  }
  variables["DISPLAY"] = display_name;
  for (const auto& [name, value] : options.env) variables[name] = value;
  // Erasing after the overrides means that a name in both env and unset_env ends up unset, and
  // that the private DISPLAY can be taken away too.
  for (const std::string& name : options.unset_env) variables.erase(name);
  // Ours go first: options the tester or the test set (ASAN_OPTIONS=...) still win.
  for (const auto& [name, value] : sanitizer_environment()) {
    auto set = variables.find(name);
    // With ASAN_OPTIONS=detect_leaks=0 already set, the result is our list, a colon, then
    // detect_leaks=0, and the later entry counts. This runs after the erase, so unset_env does not
    // remove these options.
    variables[name] = set == variables.end() ? value : value + ":" + set->second;
  }
  std::vector<std::string> environment;
  for (const auto& [name, value] : variables) environment.push_back(name + "=" + value);
  return environment;
}

}  // namespace

RunningApp::~RunningApp() {
  // No process was started, as when launch returned early, so there is nothing to kill or to
  // report.
  if (process.pid() <= 0) return;
  // Once it is gone its output is complete, and a report no expectation looked at still
  // fails the test.
  process.kill_now();
  if (std::string summary = sanitizer_summary(process.stderr_text()); !summary.empty()) {
    ADD_FAILURE() << "the program's standard error holds a sanitizer report: " << summary;
  }
  // A report found just above counts as a failure too, so it also brings the transcript.
  if (::testing::Test::HasFailure()) std::cout << process.transcript() << std::flush;
}

std::unique_ptr<RunningApp> launch(const LaunchOptions& options) {
  auto app = std::make_unique<RunningApp>();
  const XvfbServer& server = options.server ? *options.server
                             : options.fonts ? XvfbServer::shared()
                                             : XvfbServer::shared_without_fonts();
  if (!server.running()) {
    ADD_FAILURE() << "no private X server to launch " << options.program << " on";
    return app;
  }
  if (!options.sysfs_fixture.empty() &&
      !std::filesystem::is_directory(options.sysfs_fixture + "/class")) {
    ADD_FAILURE() << "the sysfs fixture " << options.sysfs_fixture << " has no class/ directory";
    return app;
  }
  // Watching the root has to start before the program can map its window.
  if (!app->window.connect(server)) {
    ADD_FAILURE() << "cannot connect to the X server " << server.display_name();
    return app;
  }
  ProcessSpec request{options.program, options.args,
                   environment_for(options, server.display_name()), options.working_dir,
                   options.sysfs_fixture, options.max_file_size, options.without_privileges,
                   options.unread_stdout};
  if (!app->process.start(request) || !options.wait_for_window) return app;

  ChildProcess& process = app->process;
  // The predicate lets the wait notice a program that has died; the branches below then tell an
  // early end from a time-out.
  if (app->window.wait_for_map(options.window_title, options.window_timeout,
                               [&process] { return process.running(); })) {
    return app;
  }
  if (process.ended()) {
    ADD_FAILURE() << options.program << " ended (" << *process.ended()
                  << ") before mapping a window titled \"" << options.window_title << "\"\n"
                  << process.transcript();
  } else {
    ADD_FAILURE() << "no window titled \"" << options.window_title << "\" was mapped within "
                  << options.window_timeout.count() << " ms\n"
                  << process.transcript();
  }
  return app;
}

std::unique_ptr<RunningApp> launch_without_sensors(std::vector<std::string> args,
                                                   std::map<std::string, std::string> env) {
  return launch({.args = std::move(args),
                 .env = std::move(env),
                 .sysfs_fixture = project_fixture("sysfs/empty")});
}

}  // namespace e2e
