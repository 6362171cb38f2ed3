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
#include "tests/support/sysfs_tree.h"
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
  // All of standard error, with {log} for the path.
  const char* error;
  bool needs_private_mounts = false;
};

void PrintTo(const RefusedLog& c, std::ostream* out) { *out << c.name; }

// The file a case starts from, written before the launch; what a refused start must leave.
const std::string earlier_log = "timestamp,app,event,max_temp_millic,battery_percent\n"
                                "2026-03-01T12:00:00Z,heatstrip,sample,48000,87\n"
                                "2026-03-01T12:00:07Z,heatstrip,shutdown,,\n";
const std::string header_without_newline = "timestamp,app,event,max_temp_millic,battery_percent";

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

// Reading a FIFO for its header would wait for a writer that never comes.
e2e::LaunchOptions on_a_fifo(const std::string&, const std::string& log) {
  mkfifo(log.c_str(), 0666);
  return plain_run("", log);
}

// An earlier run's log that the program may write but not read.
e2e::LaunchOptions on_a_write_only_log(const std::string&, const std::string& log) {
  std::ofstream(log, std::ios::binary) << earlier_log;
  chmod(log.c_str(), 0200);
  return {.args = {"--logging", log}, .wait_for_window = false, .without_privileges = true};
}

// The file may not grow past what it holds (plus `room` bytes), as on a full disk.
template <long room>
e2e::LaunchOptions with_no_room_for_the_header(const std::string&, const std::string& log) {
  e2e::LaunchOptions options = plain_run("", log);
  options.max_file_size = static_cast<long>(read_whole_file(log).size()) + room;
  return options;
}

template <const std::string* content, long room>
e2e::LaunchOptions from_content_with_no_room(const std::string& scratch, const std::string& log) {
  std::ofstream(log, std::ios::binary) << *content;
  return with_no_room_for_the_header<room>(scratch, log);
}

const std::string empty_content;

std::string replaced(std::string text, const std::string& marker, const std::string& by) {
  if (std::size_t at = text.find(marker); at != std::string::npos)
    text.replace(at, marker.size(), by);
  return text;
}

// What a path holds: nothing, a FIFO, or a file with these bytes. Read as root, so a
// file the program could not read can still be compared.
std::string state_of(const std::string& path) {
  struct stat info;
  if (lstat(path.c_str(), &info) != 0) return "(nothing)";
  if (S_ISFIFO(info.st_mode)) return "(a FIFO)";
  if (!S_ISREG(info.st_mode)) return "(not a regular file)";
  std::ifstream in(path, std::ios::binary);
  return "file holding '" + std::string(std::istreambuf_iterator<char>(in), {}) + "'";
}

class LogThatCannotBeWritten : public testing::TestWithParam<RefusedLog> {};

// Refused before the window maps, and whatever the path held is left exactly as it was:
// a file that this start created is gone again.
TEST_P(LogThatCannotBeWritten, IsRefusedBeforeTheWindowWithStatusTwo) {
  const RefusedLog& c = GetParam();
  if (c.needs_private_mounts) SKIP_UNLESS_PRIVATE_MOUNTS();
  ScratchDir scratch;
  std::string log = c.log[0] == '/' ? c.log : scratch.file(c.log);
  e2e::LaunchOptions options = c.launch(scratch.path(), log);
  std::string before = c.log[0] == '/' ? "" : state_of(log);
  auto app = e2e::launch(options);
  EXPECT_EQ(app->process.wait_for_exit(), e2e::exited_with(2));
  EXPECT_EQ(app->process.stdout_text(), "");
  EXPECT_EQ(app->process.stderr_text(), replaced(c.error, "{log}", log));
  if (c.log[0] != '/') {
    EXPECT_EQ(state_of(log), before);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Disks, LogThatCannotBeWritten,
    testing::Values(
        // No first line to check and no end to append to: devices, pipes and FIFOs.
        RefusedLog{"dev_full", plain_run, "/dev/full",
                   "error: logging file {log} is not a regular file\n"},
        RefusedLog{"standard_output_pipe", plain_run, "/dev/stdout",
                   "error: logging file {log} is not a regular file\n"},
        RefusedLog{"named_fifo", on_a_fifo, "run.fifo",
                   "error: logging file {log} is not a regular file\n"},
        RefusedLog{"unreadable_earlier_log", on_a_write_only_log, "run.csv",
                   "error: cannot read logging file {log}: Permission denied\n"},
        RefusedLog{"read_only_directory", in_read_only_directory, "locked/run.csv",
                   "error: cannot open logging file {log}: Permission denied\n"},
        // The reason is the directory's that could not be made, not the file's.
        RefusedLog{"directory_in_a_read_only_directory", in_read_only_directory,
                   "locked/sub/run.csv",
                   "error: cannot open logging file {log}: Permission denied\n"},
        RefusedLog{"read_only_file_system", on_read_only_file_system, "mounted/run.csv",
                   "error: cannot open logging file {log}: Read-only file system\n", true},
        // The header, or the line ending it lacks, cannot be written whole: rows under a
        // missing header would make the next start refuse the file.
        RefusedLog{"new_file_without_room_for_the_header", with_no_room_for_the_header<20>,
                   "run.csv", "error: cannot write logging file {log}: File too large\n"},
        RefusedLog{"empty_file_without_room_for_the_header",
                   from_content_with_no_room<&empty_content, 20>, "run.csv",
                   "error: cannot write logging file {log}: File too large\n"},
        RefusedLog{"header_without_room_for_its_line_ending",
                   from_content_with_no_room<&header_without_newline, 0>, "run.csv",
                   "error: cannot write logging file {log}: File too large\n"}),
    [](const testing::TestParamInfo<RefusedLog>& info) { return info.param.name; });

// A disk already full when the run starts (a tmpfs of one page, filled up): the header
// cannot be written, so the log is not opened and a file this start created is removed.
// The script reports what the path holds after the run, before its file system goes.
const char full_at_start_script[] = R"(
disk=$1 initial=$2
shift 2
mount -t tmpfs -o size=4k tmpfs "$disk" || exit 97
if [ "$initial" = empty ]; then : > "$disk/run.csv" || exit 97; fi
head -c 1048576 /dev/zero > "$disk/filler" 2>/dev/null
"$@"
status=$?
if [ -e "$disk/run.csv" ]; then echo "left: $(wc -c < "$disk/run.csv") bytes"; else echo "left: nothing"; fi
exit $status
)";

struct FullAtStartCase {
  const char* name;
  const char* initial;  // "empty": an empty file exists already; "none": no file
  const char* left;
};

void PrintTo(const FullAtStartCase& c, std::ostream* out) { *out << c.name; }

class DiskFullAtStart : public testing::TestWithParam<FullAtStartCase> {};

TEST_P(DiskFullAtStart, RefusesTheLogAndLeavesThePathAsItWas) {
  SKIP_UNLESS_PRIVATE_MOUNTS();
  const FullAtStartCase& c = GetParam();
  ScratchDir scratch;
  const std::string disk = scratch.file("disk");
  const std::string log = disk + "/run.csv";
  std::filesystem::create_directory(disk);
  e2e::LaunchOptions options =
      with_private_mounts(full_at_start_script, {disk, c.initial}, {"--logging", log});
  options.wait_for_window = false;
  auto app = e2e::launch(options);
  EXPECT_EQ(app->process.wait_for_exit(), e2e::exited_with(2));
  EXPECT_EQ(app->process.stderr_text(),
            "error: cannot write logging file " + log + ": No space left on device\n");
  EXPECT_EQ(app->process.stdout_text(), std::string("left: ") + c.left + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Disks, DiskFullAtStart,
    testing::Values(FullAtStartCase{"new_file", "none", "nothing"},
                    FullAtStartCase{"existing_empty_file", "empty", "0 bytes"}),
    [](const testing::TestParamInfo<FullAtStartCase>& info) { return info.param.name; });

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

// A screenshot through a link to a file on a disk that is nearly full: the new picture
// does not fit, and the file the link leads to keeps its earlier bytes. The script reports
// what the disk holds after the run, before its file system goes.
const char screenshot_on_full_disk_script[] = R"(
disk=$1
shift
mount -t tmpfs -o size=256k tmpfs "$disk" || exit 97
printf 'the earlier picture' > "$disk/real.png" || exit 97
head -c 1048576 /dev/zero > "$disk/filler" 2>/dev/null
"$@"
status=$?
echo "left: $(cat "$disk/real.png") among:" $(ls "$disk")
exit $status
)";

TEST(FullDisk, AScreenshotThroughALinkLeavesTheLinkedFileWhole) {
  SKIP_UNLESS_PRIVATE_MOUNTS();
  ScratchDir scratch;
  const std::string disk = scratch.file("disk");
  const std::string link = scratch.file("link.png");
  std::filesystem::create_directory(disk);
  std::filesystem::create_symlink(disk + "/real.png", link);
  auto app = e2e::launch(
      with_private_mounts(screenshot_on_full_disk_script, {disk}, {"--screenshot", link}));
  ASSERT_TRUE(app->has_window());
  EXPECT_EQ(app->process.wait_for_exit(), e2e::exited_with(1));
  EXPECT_EQ(app->process.stderr_text(),
            "error: cannot write screenshot " + link + ": No space left on device\n");
  EXPECT_NE(app->process.stdout_text().find("left: the earlier picture among: filler real.png\n"),
            std::string::npos)
      << app->process.stdout_text();
  EXPECT_TRUE(std::filesystem::is_symlink(std::filesystem::symlink_status(link)));
}

// ---- Standard streams the caller left closed or broken ----

struct StreamCase {
  const char* name;
  // Runs "$@" (the program and its arguments) with its streams set up; bash.
  const char* script;
  int reopened_fd;  // the descriptor the program must find on /dev/null; -1: none
};

void PrintTo(const StreamCase& c, std::ostream* out) { *out << c.name; }

class OddStandardStreams : public testing::TestWithParam<StreamCase> {};

// The self-test's report is written twice: into a closed descriptor, or into a pipe
// whose reader has gone after the first line. The window keeps working, the close ends
// the run with status 0 and the log gets its one shutdown row.
TEST_P(OddStandardStreams, LeaveTheWindowWorkingAndTheRunEndingNormally) {
  const StreamCase& c = GetParam();
  ScratchDir scratch;
  const std::string log = scratch.file("run.csv");
  auto app = e2e::launch({.args = {"-c", c.script, "heatstrip", HEATSTRIP_BINARY, "--logging",
                                   log, "--interval", "0.2"},
                          .program = "/bin/bash"});
  ASSERT_TRUE(app->has_window());
  if (c.reopened_fd >= 0) {
    std::error_code ignored;
    std::string link = std::filesystem::read_symlink("/proc/" + std::to_string(app->process.pid()) +
                                                         "/fd/" + std::to_string(c.reopened_fd),
                                                     ignored)
                           .string();
    EXPECT_EQ(link, "/dev/null");
  }
  for (int press = 0; press < 2; ++press) {
    app->window.click(controls::selftest.x, controls::selftest.y);
    std::this_thread::sleep_for(500ms);
  }
  EXPECT_TRUE(app->window.viewable());
  app->window.send_delete_request();
  EXPECT_EQ(app->process.wait_for_exit(), e2e::exited_with(0));
  std::vector<std::string> lines = e2e::log_lines(log);
  EXPECT_TRUE(e2e::is_well_formed_log(lines));
  EXPECT_TRUE(e2e::ends_with_one_shutdown_row(lines));
}

INSTANTIATE_TEST_SUITE_P(
    Streams, OddStandardStreams,
    testing::Values(
        // The next file opened, the X connection, would take the lowest free descriptor.
        StreamCase{"standard_input_closed", R"(exec "$@" <&-)", 0},
        StreamCase{"standard_output_closed", R"(exec "$@" >&-)", 1},
        StreamCase{"standard_error_closed", R"(exec "$@" 2>&-)", 2},
        // The status is the program's, not the reader's.
        StreamCase{"reader_gone_after_one_line", R"("$@" | head -n1; exit "${PIPESTATUS[0]}")",
                   -1}),
    [](const testing::TestParamInfo<StreamCase>& info) { return info.param.name; });

// Standard output a pipe that nothing reads (`heatstrip | sleep 60`): each press of
// Sample now prints a table of 200 sensors by 64 readings, some 50 kB, and the pipe fills.
// The window goes on answering, says once that it drops what it cannot queue, and closes.
TEST(UnreadStandardOutput, NeverFreezesTheWindow) {
  E2E_SKIP_UNLESS_FIXTURES_MOUNTABLE();
  SysfsTree tree;
  add_many_sensors(tree);
  auto app = e2e::launch({.args = {"--distinct", "--samples", "64", "--every", "0"},
                          .sysfs_fixture = tree.root(),
                          .unread_stdout = true});
  ASSERT_TRUE(app->has_window());
  for (int press = 0; press < 14; ++press) app->window.click(controls::sample_now.x, controls::sample_now.y);
  EXPECT_TRUE(app->window.ping()) << "the window stopped answering";
  // A megabyte of tables is queued after some 20 presses; the rest are dropped.
  const std::string dropped = "heatstrip: standard output is not being read; console output is dropped\n";
  for (int press = 14; press < 400 && app->process.stderr_text().empty(); ++press) {
    app->window.click(controls::sample_now.x, controls::sample_now.y);
    if (press % 50 == 0) EXPECT_TRUE(app->window.ping()) << "after " << press << " presses";
  }
  EXPECT_TRUE(app->process.wait_for_stderr(dropped));
  for (int press = 0; press < 20; ++press) app->window.click(controls::sample_now.x, controls::sample_now.y);
  EXPECT_TRUE(app->window.ping());
  EXPECT_EQ(app->process.stderr_text(), dropped) << "said once";
  app->window.send_delete_request();
  EXPECT_EQ(app->process.wait_for_exit(5s), e2e::exited_with(0));
}

// ---- A minute of load ----

// Sample now pressed again and again with 64 readings taken at once from 32 of 200
// sensors, the pointer moving over the graph, and a log row every 10 ms, for a minute:
// every press is reported, every row is whole, and the memory stays flat.
TEST(Soak, AMinuteOfInstantRunsAndFastLoggingKeepsMemoryFlat) {
  E2E_SKIP_UNLESS_FIXTURES_MOUNTABLE();
  SysfsTree tree;
  add_many_sensors(tree);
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
  // The sensors past the design's 32 are said once, not at every run.
  EXPECT_EQ(app->process.stderr_text(),
            "heatstrip: 168 more sensors not shown (a run holds 32); --distinct shows up to 256, --hide leaves some "
            "out\n");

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
