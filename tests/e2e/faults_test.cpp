#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/harness/csv_log.h"
#include "tests/e2e/harness/e2e.h"
#include "tests/e2e/harness/log_checks.h"
#include "tests/e2e/harness/monitor_controls.h"
#include "tests/e2e/harness/sanitizer_runs.h"
#include "tests/e2e/harness/sensor_tree.h"
#include "tests/support/xvfb_server.h"

// What the world does to a running program: its X server dies, its disk is full or
// read-only, and it runs for a minute under load.
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
namespace controls = e2e::monitor_controls;

const char unshare_program[] = "/usr/bin/unshare";

// Runs heatstrip with `args` in a mount namespace of its own, once the shell `script`
// has set up its mounts from its arguments `script_args`; the script ends with exec "$@".
e2e::LaunchOptions with_private_mounts(const std::string& script,
                                       const std::vector<std::string>& script_args,
                                       const std::vector<std::string>& args) {
  e2e::LaunchOptions options;
  options.program = unshare_program;
  options.args = {"--mount"};
  if (geteuid() != 0) options.args.push_back("--map-root-user");
  for (const std::string& arg :
       {std::string("--"), std::string("/bin/sh"), std::string("-c"), script, std::string("sh")}) {
    options.args.push_back(arg);
  }
  options.args.insert(options.args.end(), script_args.begin(), script_args.end());
  options.args.push_back(HEATSTRIP_BINARY);
  options.args.insert(options.args.end(), args.begin(), args.end());
  return options;
}

#define SKIP_UNLESS_PRIVATE_MOUNTS()                                                          \
  do {                                                                                        \
    E2E_SKIP_UNLESS_FIXTURES_MOUNTABLE();                                                     \
    if (access(unshare_program, X_OK) != 0) GTEST_SKIP() << unshare_program << " is missing"; \
  } while (0)

std::string stat_line(int pid, const std::string& field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(field + ":", 0) == 0) return line;
  }
  return {};
}

// Resident memory in kB; 0 once the process is gone.
long resident_kb(int pid) {
  std::string line = stat_line(pid, "VmRSS");
  return line.empty() ? 0 : std::stol(line.substr(line.find_first_of("0123456789")));
}

// ---- The X server goes away ----

// While it lives, a connection of this process that finds its server gone is marked dead
// instead of ending the test process (libX11's default).
class SurvivingLostServers {
 public:
  SurvivingLostServers() : previous_(XSetIOErrorHandler([](Display*) { return 0; })) {}
  ~SurvivingLostServers() { XSetIOErrorHandler(previous_); }
  void add(Display* display) {
    XSetIOErrorExitHandler(display, [](Display*, void*) {}, nullptr);
  }

 private:
  XIOErrorHandler previous_;
};

TEST(XServerKilled, EndsALoggingRunThroughLibX11WithTheShutdownRow) {
  std::unique_ptr<XvfbServer> server = XvfbServer::start_unshared();
  ASSERT_TRUE(server);
  SurvivingLostServers survive;
  ScratchDir logs;
  const std::string log = logs.file("run.csv");
  auto app =
      e2e::launch({.args = {"--logging", log, "--interval", "0.05"}, .server = server.get()});
  ASSERT_TRUE(app->has_window());
  ASSERT_TRUE(e2e::wait_for_log_rows(log, "sample", 3));

  // The harness's own connection breaks as well.
  survive.add(app->window.display());
  server->kill_now();
  EXPECT_EQ(app->process.wait_for_exit(), e2e::exited_with(1));
  std::string error = app->process.stderr_text();
  EXPECT_TRUE(error.find("X connection to " + server->display_name() + " broken") !=
                  std::string::npos ||
              error.find("XIO:  fatal IO error") != std::string::npos)
      << error;
  std::vector<std::string> lines = e2e::log_lines(log);
  EXPECT_TRUE(e2e::is_well_formed_log(lines));
  EXPECT_TRUE(e2e::ends_with_one_shutdown_row(lines));
  app->window.abandon_connection();
}

// ---- Log files that cannot be written ----

struct RefusedLog {
  const char* name;
  // Prepares `scratch` and says how to launch the program with --logging `log`.
  e2e::LaunchOptions (*launch)(const std::string& scratch, const std::string& log);
  const char* log;  // below the scratch directory, or absolute
  // All of standard error, with {log} for the path and, where the header check quotes
  // what it read, {zeros} for the zero bytes of /dev/full: none, or the first ones each
  // shown as "\0" and followed by "..." where the quote was cut.
  const char* error;
  bool needs_private_mounts = false;
};

void PrintTo(const RefusedLog& c, std::ostream* out) { *out << c.name; }

e2e::LaunchOptions plain_run(const std::string&, const std::string& log) {
  return {.args = {"--logging", log}, .wait_for_window = false};
}

e2e::LaunchOptions in_read_only_directory(const std::string& scratch, const std::string& log) {
  std::filesystem::create_directory(scratch + "/locked");
  chmod((scratch + "/locked").c_str(), 0555);
  return {.args = {"--logging", log}, .wait_for_window = false, .without_privileges = true};
}

e2e::LaunchOptions on_read_only_file_system(const std::string& scratch, const std::string& log) {
  std::filesystem::create_directory(scratch + "/mounted");
  e2e::LaunchOptions options =
      with_private_mounts("mount -t tmpfs -o ro tmpfs \"$1\" || exit 97; shift; exec \"$@\"",
                          {scratch + "/mounted"}, {"--logging", log});
  options.wait_for_window = false;
  return options;
}

std::string replaced(std::string text, const std::string& marker, const std::string& by) {
  if (std::size_t at = text.find(marker); at != std::string::npos)
    text.replace(at, marker.size(), by);
  return text;
}

::testing::AssertionResult matches(const std::string& error, const std::string& pattern) {
  std::size_t zeros = pattern.find("{zeros}");
  if (zeros == std::string::npos) {
    if (error == pattern) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "standard error is '" << error << "'";
  }
  std::string start = pattern.substr(0, zeros), end = pattern.substr(zeros + 7);
  bool framed = error.size() >= start.size() + end.size() && error.rfind(start, 0) == 0 &&
                error.compare(error.size() - end.size(), end.size(), end) == 0;
  std::string between =
      framed ? error.substr(start.size(), error.size() - start.size() - end.size()) : "";
  if (between.size() >= 3 && between.compare(between.size() - 3, 3, "...") == 0)
    between.resize(between.size() - 3);
  bool escaped_zeros =
      between.size() % 2 == 0 && between.find_first_not_of("\\0") == std::string::npos;
  for (std::size_t i = 0; escaped_zeros && i < between.size(); i += 2)
    escaped_zeros = between.compare(i, 2, "\\0") == 0;
  if (framed && escaped_zeros) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "standard error is '" << error << "'";
}

class LogThatCannotBeWritten : public testing::TestWithParam<RefusedLog> {};

TEST_P(LogThatCannotBeWritten, IsRefusedBeforeTheWindowWithStatusTwo) {
  const RefusedLog& c = GetParam();
  if (c.needs_private_mounts) SKIP_UNLESS_PRIVATE_MOUNTS();
  ScratchDir scratch;
  std::string log = c.log[0] == '/' ? c.log : scratch.file(c.log);
  auto app = e2e::launch(c.launch(scratch.path(), log));
  EXPECT_EQ(app->process.wait_for_exit(), e2e::exited_with(2));
  EXPECT_EQ(app->process.stdout_text(), "");
  EXPECT_TRUE(matches(app->process.stderr_text(), replaced(c.error, "{log}", log)));
  if (c.log[0] != '/') {
    EXPECT_FALSE(std::filesystem::exists(log));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Disks, LogThatCannotBeWritten,
    testing::Values(
        // Reading it gives zero bytes, never the header.
        RefusedLog{"dev_full", plain_run, "/dev/full",
                   "error: logging file {log} exists with different header '{zeros}', expected "
                   "'timestamp,app,event,max_temp_millic,battery_percent'; refusing to "
                   "append/truncate\n"},
        RefusedLog{"read_only_directory", in_read_only_directory, "locked/run.csv",
                   "error: cannot open logging file {log}: Permission denied\n"},
        RefusedLog{"read_only_file_system", on_read_only_file_system, "mounted/run.csv",
                   "error: cannot open logging file {log}: Read-only file system\n", true}),
    [](const testing::TestParamInfo<RefusedLog>& info) { return info.param.name; });

// The disk fills up while the program logs: the rows that do not fit are reported once
// and dropped whole, the program goes on, and logging resumes once there is space again.
// The log lives on a small file system of the program's own; a helper left behind in
// its namespace frees the space when told to and copies the log out at the end.
const char full_disk_script[] = R"(
disk=$1 free_flag=$2 copy=$3
shift 3
mount -t tmpfs -o size=64k tmpfs "$disk" || exit 97
head -c 61440 /dev/zero > "$disk/filler" || exit 97
(
  until [ -e "$free_flag" ] || ! kill -0 $$; do sleep 0.05; done
  rm -f "$disk/filler"
  while kill -0 $$; do sleep 0.05; done
  cp "$disk/run.csv" "$copy.part" && mv "$copy.part" "$copy"
) </dev/null >/dev/null 2>&1 &
exec "$@"
)";

TEST(FullDisk, LosesOnlyTheRowsThatDoNotFitAndSaysSoOnce) {
  SKIP_UNLESS_PRIVATE_MOUNTS();
  ScratchDir scratch;
  const std::string disk = scratch.file("disk");
  const std::string log = disk + "/run.csv";
  const std::string copy = scratch.file("copy.csv");
  std::filesystem::create_directory(disk);
  auto app = e2e::launch(with_private_mounts(full_disk_script, {disk, scratch.file("free"), copy},
                                             {"--logging", log, "--interval", "0.01"}));
  ASSERT_TRUE(app->has_window());
  const std::string message =
      "error: cannot write logging file " + log + ": No space left on device\n";
  // A hundred rows a second fill the 4 KB left within a second or two.
  ASSERT_TRUE(app->process.wait_for_stderr(message, 20s));
  app->window.click(controls::selftest.x, controls::selftest.y);
  EXPECT_TRUE(app->process.wait_for_stdout(e2e::selftest_report));

  std::ofstream(scratch.file("free")) << "";
  EXPECT_TRUE(app->process.still_running_after(1s));
  app->window.send_delete_request();
  EXPECT_EQ(app->process.wait_for_exit(), e2e::exited_with(0));
  EXPECT_EQ(app->process.stderr_text(), message);

  auto deadline = Clock::now() + 10s;
  while (!std::filesystem::exists(copy) && Clock::now() < deadline)
    std::this_thread::sleep_for(20ms);
  std::string bytes = read_whole_file(copy);
  ASSERT_FALSE(bytes.empty()) << "the log was not copied out of the program's file system";
  EXPECT_EQ(bytes.back(), '\n') << "a row was cut short";
  std::vector<std::string> lines = e2e::log_lines(copy);
  EXPECT_TRUE(e2e::is_well_formed_log(lines));
  EXPECT_TRUE(e2e::ends_with_one_shutdown_row(lines));
  // More than the one page there was before the space came back.
  EXPECT_GT(bytes.size(), 4096u);
}

// ---- A minute of load ----

// Sample now pressed again and again with 64 readings taken at once from 32 of 200
// sensors, the pointer moving over the graph, and a log row every 10 ms, for a minute:
// every press is reported, every row is whole, and the memory stays flat.
TEST(Soak, AMinuteOfInstantRunsAndFastLoggingKeepsMemoryFlat) {
  E2E_SKIP_UNLESS_FIXTURES_MOUNTABLE();
  e2e::SensorTree tree;
  e2e::add_many_sensors(tree);
  ScratchDir logs;
  const std::string log = logs.file("run.csv");
  auto app =
      e2e::launch({.args = {"--logging", log, "--interval", "0.01"}, .sysfs_fixture = tree.root()});
  ASSERT_TRUE(app->has_window());
  e2e::set_entry_text(app->window, controls::count_entry, "64");
  e2e::set_entry_text(app->window, controls::interval_entry, "0");

  const std::string summary = "32 zone(s) sampled 64 time(s)\n";
  std::size_t reported = 0, scanned = 0;
  auto count_reports = [&] {
    std::string text = app->process.stdout_text();
    for (std::size_t at = text.find(summary, scanned); at != std::string::npos;
         at = text.find(summary, scanned)) {
      ++reported;
      scanned = at + summary.size();
    }
  };
  const int pid = app->process.pid();
  std::vector<long> resident;
  std::size_t presses = 0;
  auto start = Clock::now();
  auto next_measure = start;
  while (Clock::now() - start < 60s && app->process.running()) {
    for (e2e::Point spot : controls::graph_spots) app->window.move_to(spot.x, spot.y);
    app->window.click(controls::sample_now.x, controls::sample_now.y);
    // Never far ahead of the program (a slow build, a busy machine), and never lost.
    if (++presses % 10 == 0) {
      auto patience = Clock::now() + 10s;
      for (count_reports(); presses - reported > 10 && Clock::now() < patience; count_reports()) {
        std::this_thread::sleep_for(20ms);
      }
    }
    if (Clock::now() >= next_measure) {
      resident.push_back(resident_kb(pid));
      next_measure += 1s;
    }
    std::this_thread::sleep_for(20ms);
  }
  auto deadline = Clock::now() + 30s;
  for (count_reports(); reported < presses && Clock::now() < deadline; count_reports()) {
    std::this_thread::sleep_for(100ms);
  }
  EXPECT_EQ(reported, presses);
  app->window.send_delete_request();
  EXPECT_EQ(app->process.wait_for_exit(), e2e::exited_with(0));
  EXPECT_EQ(app->process.stderr_text(), "");

  // A sanitizer's own bookkeeping (quarantine, shadow memory) grows by design.
  if (e2e::sanitizer_environment().empty()) {
    ASSERT_GE(resident.size(), 30u);
    std::size_t third = resident.size() / 3;
    long first_max = *std::max_element(resident.begin(), resident.begin() + third);
    long last_max = *std::max_element(resident.end() - third, resident.end());
    std::string all;
    for (long kb : resident) all += std::to_string(kb) + " ";
    EXPECT_LE(last_max, first_max + 2048) << "VmRSS in kB, once a second: " << all;
  }

  std::vector<std::string> lines = e2e::log_lines(log);
  EXPECT_TRUE(e2e::is_well_formed_log(lines));
  EXPECT_TRUE(e2e::ends_with_one_shutdown_row(lines));
  // The worker never fell silent: every second of the run has its rows.
  std::set<std::time_t> seconds;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    if (auto when = e2e::parse_log_timestamp(e2e::parse_log_row(lines[i]).timestamp))
      seconds.insert(*when);
  }
  ASSERT_FALSE(seconds.empty());
  EXPECT_EQ(seconds.size(), std::size_t(*seconds.rbegin() - *seconds.begin() + 1));
}

}  // namespace
