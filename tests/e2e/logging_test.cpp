/*
 * Starts the heatstrip program with --logging, ends it by signal or by closing its window, or lets
 * it exit by itself, and then judges the CSV file, the stderr text and the exit status it leaves.
 * All tests but one are value-parameterized: a case struct carries the inputs and the expected
 * result, and the TEST_P body starts one process for it with a ScratchDir of its own. The order
 * within a body matters: the final content of the log is read after wait_for_exit, because until
 * then the program may still append its shutdown row.
 */
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/harness/csv_log.h"
#include "tests/e2e/harness/e2e.h"

// The CSV event log of a real run: its rows, how the run's end is recorded, and how the
// program treats a log file it finds or cannot write.
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Without the line end, so that it can be compared with a split line; the cases add "\n" or "\r\n"
// where they need file content.
const std::string header = "timestamp,app,event,max_temp_millic,battery_percent";

// Ten hours behind UTC, without needing tzdata: a timestamp written in local time cannot
// pass for UTC here.
const std::map<std::string, std::string> far_from_utc = {{"TZ", "HST10"}};

double seconds_between(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

// compare cuts the length down to what text holds, so a text shorter than the prefix comes out
// unequal and nothing is read past its end.
bool starts_with(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// When each sample row showed up, in seconds after the first one was seen.
std::vector<double> watch_row_arrivals(const std::string& path, int rows,
                                       std::chrono::milliseconds timeout) {
  std::vector<double> arrivals;
  Clock::time_point first{};
  Clock::time_point deadline = Clock::now() + timeout;
  while (static_cast<int>(arrivals.size()) < rows && Clock::now() < deadline) {
    // Counts the rows of the whole log anew at each poll; a row's arrival is the time of the first
    // poll that saw it, so it can be late by the sleep and the reading.
    int seen = e2e::count_rows(e2e::log_lines(path), "sample");
    Clock::time_point now = Clock::now();
    // Fixed once, at the first poll that sees a row, which makes arrivals[0] 0.0 and the other
    // entries relative to it.
    if (arrivals.empty() && seen > 0) first = now;
    // Rows first seen in the same poll share one time. The result can hold more than `rows`
    // entries: with 2 of 3 recorded and 4 seen, it ends with 4.
    while (static_cast<int>(arrivals.size()) < seen)
      arrivals.push_back(seconds_between(first, now));
    std::this_thread::sleep_for(5ms);
  }
  // Shorter than `rows` when the timeout passed first, so the caller has to check the size before
  // it indexes.
  return arrivals;
}

// Every line after the header is a row of this program with a UTC timestamp taken during
// the run, in order.
void expect_rows_of_this_run(const std::vector<std::string>& rows, std::time_t begun,
                             std::time_t ended) {
  // Starting from the launch time holds the first row to it as well: a stamp in HST10 local time
  // would lie 36000 s before it and fail.
  std::time_t previous = begun;
  for (const std::string& line : rows) {
    SCOPED_TRACE("row '" + line + "'");
    e2e::LogRow row = e2e::parse_log_row(line);
    EXPECT_EQ(row.app, "heatstrip");
    EXPECT_TRUE(row.event == "sample" || row.event == "shutdown");
    // The header's five columns less timestamp, app and event. A shutdown row has both too, left
    // empty.
    EXPECT_EQ(row.values.size(), 2u);
    std::optional<std::time_t> when = e2e::parse_log_timestamp(row.timestamp);
    // Guards the dereferences below. In a helper ASSERT_TRUE returns from the helper alone, so the
    // calling test goes on to its own checks.
    ASSERT_TRUE(when) << "not a UTC timestamp";
    // Equal stamps are allowed: rows written 0.5 s apart can fall into the same second.
    EXPECT_GE(*when, previous);
    EXPECT_LE(*when, ended);
    previous = *when;
  }
}

// A window the program mapped shows up as a MapNotify on the harness's connection, which
// watches the root from before the launch.
bool saw_a_window_mapped(const e2e::AppWindow& window) {
  Display* display = window.display();
  if (!display) return false;
  // The round trip brings the events the server has already generated into the local queue; False
  // keeps them there, where True would throw away the MapNotify looked for.
  XSync(display, False);
  XEvent event;
  // Does not block, and takes the event it finds off the queue, so a second call would not report
  // the same window again.
  return XCheckTypedEvent(display, MapNotify, &event);
}

enum class Ending { sigterm, sigint, window_closed };

// Sends the request and returns at once; the caller must wait for the exit before it reads the
// finished log.
void end_run(e2e::RunningApp& app, Ending ending) {
  switch (ending) {
    case Ending::sigterm:
      app.process.send_signal(SIGTERM);
      break;
    case Ending::sigint:
      app.process.send_signal(SIGINT);
      break;
    case Ending::window_closed:
      app.window.send_delete_request();
      break;
  }
}

// ---- Rows of a run and its end ----

struct CadenceCase {
  const char* name;
  // The same number as `interval`, once as the command line gets it and once for the arithmetic on
  // the gaps.
  const char* interval_text;
  double interval;
  // At least 2, because the test reads arrivals[1] without a further check.
  int rows;  // watched before the run is ended
  Ending ending;
};

// GoogleTest finds this overload by argument-dependent lookup and shows the case by name in its
// messages; without it the struct would be printed as raw bytes.
void PrintTo(const CadenceCase& c, std::ostream* out) { *out << c.name; }

class RowCadence : public testing::TestWithParam<CadenceCase> {};

TEST_P(RowCadence, WritesTheHeaderOnceThenARowEachIntervalThenOneShutdownRow) {
  const CadenceCase& c = GetParam();
  ScratchDir scratch;
  std::string log = scratch.file("run.csv");
  // Taken before the launch, as `ended` is taken after the exit, so that the two enclose each
  // timestamp the run can write.
  std::time_t begun = std::time(nullptr);
  auto app = e2e::launch({.args = {"--logging", log, "--interval", c.interval_text},
                          .env = far_from_utc});
  ASSERT_TRUE(app->has_window());

  std::vector<double> arrivals = watch_row_arrivals(log, c.rows, 10s);
  ASSERT_EQ(static_cast<int>(arrivals.size()), c.rows) << "sample rows seen in time";
  // The first row may already be there when watching starts, so only the later gaps are
  // measured exactly.
  EXPECT_LE(arrivals[1], c.interval + 0.5);
  for (int k = 2; k < c.rows; ++k) {
    double gap = arrivals[k] - arrivals[k - 1];
    // Rows are noticed late, not early, so a late sighting shortens the gap after it; the 0.1 s
    // makes up for that. With an interval of 0.5 a gap from 0.4 to 1.0 s passes.
    EXPECT_GE(gap, c.interval - 0.1) << "before row " << k + 1;
    EXPECT_LE(gap, c.interval + 0.5) << "before row " << k + 1;
  }

  end_run(*app, c.ending);
  EXPECT_EQ(app->process.wait_for_exit(), e2e::exited_with(0));
  std::time_t ended = std::time(nullptr);

  std::vector<std::string> lines = e2e::log_lines(log);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), header);
  std::vector<std::string> rows(lines.begin() + 1, lines.end());
  expect_rows_of_this_run(rows, begun, ended);
  int samples = e2e::count_rows(rows, "sample");
  EXPECT_GE(samples, c.rows);
  // One more row may be written between the last poll and the moment the program handles the
  // request to end.
  EXPECT_LE(samples, c.rows + 1);
  EXPECT_TRUE(e2e::ends_with_one_shutdown_row(rows));
}

// The last argument turns each case name into part of the test's name, where GoogleTest accepts
// letters, digits and underscores, hence the spelling of the names.
INSTANTIATE_TEST_SUITE_P(
    Runs, RowCadence,
    testing::Values(CadenceCase{"every_second_until_sigterm", "1", 1.0, 3, Ending::sigterm},
                    CadenceCase{"every_second_until_sigint", "1", 1.0, 3, Ending::sigint},
                    CadenceCase{"every_second_until_the_window_closes", "1", 1.0, 3,
                                Ending::window_closed},
                    CadenceCase{"twice_a_second", "0.5", 0.5, 5, Ending::sigterm}),
    [](const testing::TestParamInfo<CadenceCase>& info) { return info.param.name; });

// ---- The file the log starts from ----

struct StartCase {
  const char* name;
  std::string path;                    // relative to the run's working directory
  // An empty string is a different case from none: it creates a file of zero bytes, which must get
  // its header as well.
  std::optional<std::string> initial;  // none: no file yet
  std::string kept;                    // what the file starts with afterwards
};

void PrintTo(const StartCase& c, std::ostream* out) { *out << c.name; }

class LogFileStart : public testing::TestWithParam<StartCase> {};

TEST_P(LogFileStart, AppendsWithoutASecondHeader) {
  const StartCase& c = GetParam();
  ScratchDir scratch;
  // The test uses the path inside the scratch directory, while the program is given c.path itself
  // and resolves it against its working directory.
  std::string log = scratch.file(c.path);
  // The temporary stream is closed at the end of this statement, so the content is in the file
  // before the program starts.
  if (c.initial) std::ofstream(log, std::ios::binary) << *c.initial;
  // The earlier run's log already has one sample row, so that case waits for a second one; waiting
  // for one would succeed before this run had written anything.
  int earlier_samples = e2e::count_rows(e2e::log_lines(log), "sample");

  auto app = e2e::launch({.args = {"--logging", c.path, "--interval", "1"},
                          .working_dir = scratch.path()});
  ASSERT_TRUE(app->has_window());
  ASSERT_TRUE(e2e::wait_for_log_rows(log, "sample", earlier_samples + 1));
  app->process.send_signal(SIGTERM);
  EXPECT_EQ(app->process.wait_for_exit(), e2e::exited_with(0));

  std::string content = read_whole_file(log);
  // Must stop the test on failure: substr below throws when the content is shorter than c.kept.
  ASSERT_TRUE(starts_with(content, c.kept)) << "the file now holds:\n" << content;
  // Each c.kept begins with the header, so the inner find gives 0 and the outer one looks for
  // another from position 1 on.
  EXPECT_EQ(content.find(header, content.find(header) + 1), std::string::npos)
      << "a second header:\n" << content;
  std::string added = content.substr(c.kept.size());
  std::vector<std::string> rows;
  // Takes only pieces that end in a newline; a last line cut short is left out, and the check for
  // the shutdown row then fails.
  for (std::size_t begin = 0, end; (end = added.find('\n', begin)) != std::string::npos;
       begin = end + 1)
    rows.push_back(added.substr(begin, end - begin));
  EXPECT_GE(e2e::count_rows(rows, "sample"), 1);
  EXPECT_TRUE(e2e::ends_with_one_shutdown_row(rows));
}

// Ends with a shutdown row of its own, which is why the test examines just the text added after
// c.kept. It is built from `header` and so must stay below it: these constants are initialized in
// the order of their definitions.
const std::string earlier_run = header + "\n" +
                                "2026-03-01T12:00:00Z,heatstrip,sample,48000,87\n"
                                "2026-03-01T12:00:07Z,heatstrip,shutdown,,\n";

// In the CRLF case the program must recognize its header despite the "\r" and leave those bytes as
// they are.
INSTANTIATE_TEST_SUITE_P(
    Files, LogFileStart,
    testing::Values(StartCase{"new_file", "run.csv", std::nullopt, header + "\n"},
                    StartCase{"new_directories", "dir/sub/run.csv", std::nullopt, header + "\n"},
                    StartCase{"empty_file", "run.csv", "", header + "\n"},
                    StartCase{"after_an_earlier_run", "run.csv", earlier_run, earlier_run},
                    StartCase{"header_ended_by_crlf", "run.csv", header + "\r\n",
                              header + "\r\n"}),
    [](const testing::TestParamInfo<StartCase>& info) { return info.param.name; });

// Runs started at the same moment on a log that does not exist yet, each a short run
// without a window: one of them creates the file, one header is written, and every run
// leaves its sample row and its shutdown row below it.
TEST(NewLog, StartedByRunsAtOnceGetsOneHeader) {
  E2E_SKIP_UNLESS_FIXTURES_MOUNTABLE();
  constexpr int runs = 4;
  // With sh -c the argument after the script becomes $0, here the binary, and the rest become
  // "$@", so each turn of the loop starts one run in the background. A plain wait returns 0
  // whatever the runs returned; their success shows in the row counts below.
  const std::string side_by_side =
      "for i in $(seq " + std::to_string(runs) + "); do \"$0\" \"$@\" & done; wait";
  // The runs race for the creation of the file, and one round may miss a bad interleaving, so it
  // is repeated on a fresh directory until a round fails or 20 have passed.
  for (int round = 0; round < 20 && !HasFailure(); ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    ScratchDir scratch;
    std::string log = scratch.file("new.csv");
    auto app = e2e::launch({.args = {"-c", side_by_side, HEATSTRIP_BINARY, "--console",
                                     "--samples", "1", "--every", "0", "--logging", log},
                            .unset_env = {"DISPLAY"},
                            .sysfs_fixture = project_fixture("sysfs/empty"),
                            .wait_for_window = false,
                            .program = "/bin/sh"});
    EXPECT_EQ(app->process.wait_for_exit(), e2e::exited_with(0));
    std::vector<std::string> lines = e2e::log_lines(log);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), header);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), header), 1) << read_whole_file(log);
    // Four runs with one sample each give 4 sample rows and 4 shutdown rows under the one header,
    // in whatever order the runs interleave.
    EXPECT_EQ(e2e::count_rows(lines, "sample"), runs) << read_whole_file(log);
    EXPECT_EQ(e2e::count_rows(lines, "shutdown"), runs) << read_whole_file(log);
  }
}

struct ForeignCase {
  const char* name;
  std::string content;
  // Without its line end, also where the content has "\r\n".
  std::string first_line;  // as the message quotes it
};

void PrintTo(const ForeignCase& c, std::ostream* out) { *out << c.name; }

class ForeignHeader : public testing::TestWithParam<ForeignCase> {};

TEST_P(ForeignHeader, IsRefusedBeforeTheWindowMapsAndTheFileStaysAsItWas) {
  const ForeignCase& c = GetParam();
  ScratchDir scratch;
  std::string log = scratch.file("run.csv");
  std::ofstream(log, std::ios::binary) << c.content;

  auto app = e2e::launch({.args = {"--logging", log}, .wait_for_window = false});
  EXPECT_EQ(app->process.wait_for_exit(), e2e::exited_with(2));
  EXPECT_EQ(app->process.stderr_text(),
            "error: logging file " + log + " exists with different header '" + c.first_line +
                "', expected '" + header + "'; refusing to append/truncate\n");
  // Asked after the exit, when the program can no longer map a window.
  EXPECT_FALSE(saw_a_window_mapped(app->window));
  EXPECT_EQ(read_whole_file(log), c.content);
}

// The first content is a true beginning of the expected header, so comparing prefixes would
// wrongly accept it; the second shares three columns and ends its header with CRLF.
INSTANTIATE_TEST_SUITE_P(
    Files, ForeignHeader,
    testing::Values(ForeignCase{"missing_the_value_columns", "timestamp,app,event\n",
                                "timestamp,app,event"},
                    ForeignCase{"another_applications_log",
                                "timestamp,app,event,cpu_percent\r\n"
                                "2026-03-01T12:00:00Z,otherapp,sample,12\n",
                                "timestamp,app,event,cpu_percent"}),
    [](const testing::TestParamInfo<ForeignCase>& info) { return info.param.name; });

// ---- The values of the sample rows ----

struct ColumnsCase {
  const char* name;
  const char* fixture;
  // The two columns after the event, temperature first; an empty string stands for a column left
  // blank.
  std::vector<std::string> values;
};

void PrintTo(const ColumnsCase& c, std::ostream* out) { *out << c.name; }

class LoggedColumns : public testing::TestWithParam<ColumnsCase> {};

TEST_P(LoggedColumns, CarryTheHottestZoneAndTheFirstBattery) {
  E2E_SKIP_UNLESS_FIXTURES_MOUNTABLE();
  const ColumnsCase& c = GetParam();
  ScratchDir scratch;
  std::string log = scratch.file("run.csv");
  auto app = e2e::launch({.args = {"--logging", log, "--interval", "1"},
                          .sysfs_fixture = project_fixture(c.fixture)});
  ASSERT_TRUE(app->has_window());
  ASSERT_TRUE(e2e::wait_for_log_rows(log, "sample", 1));
  app->process.send_signal(SIGTERM);
  EXPECT_EQ(app->process.wait_for_exit(), e2e::exited_with(0));

  std::vector<std::string> lines = e2e::log_lines(log);
  // Keeps the loop below from passing with no sample row to compare.
  ASSERT_GE(e2e::count_rows(lines, "sample"), 1);
  for (const std::string& line : lines) {
    e2e::LogRow row = e2e::parse_log_row(line);
    // Skips the shutdown row and also the header, whose third column reads "event".
    if (row.event != "sample") continue;
    EXPECT_EQ(row.values, c.values) << line;
  }
}

// The second case shows that the columns are independent: the temperature stays blank while the
// battery is still logged.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, LoggedColumns,
    testing::Values(ColumnsCase{"three_zones_and_a_battery", "logged/three-zones-battery",
                                {"52000", "87"}},
                    ColumnsCase{"cold_zones_and_a_second_battery", "logged/spare-battery",
                                {"", "64"}},
                    ColumnsCase{"no_sensor_at_all", "sysfs/empty", {"", ""}}),
    [](const testing::TestParamInfo<ColumnsCase>& info) { return info.param.name; });

// ---- A log that cannot be written ----

struct WriteFailureCase {
  const char* name;
  std::optional<std::string> initial;
  // In bytes, and in force for the whole run, so the shutdown row cannot be written either.
  long max_file_size;
  std::string left;  // the file afterwards: no partial line
};

void PrintTo(const WriteFailureCase& c, std::ostream* out) { *out << c.name; }

class UnwritableLog : public testing::TestWithParam<WriteFailureCase> {};

TEST_P(UnwritableLog, IsReportedOnceAndTheProgramKeepsRunning) {
  const WriteFailureCase& c = GetParam();
  ScratchDir scratch;
  std::string log = scratch.file("run.csv");
  if (c.initial) std::ofstream(log, std::ios::binary) << *c.initial;
  // Ends with the system's text for EFBIG, the error of a write beyond the file size limit.
  const std::string message = "error: cannot write logging file " + log + ": File too large\n";

  auto app = e2e::launch({.args = {"--logging", log, "--interval", "0.2"},
                          .max_file_size = c.max_file_size});
  ASSERT_TRUE(app->has_window());
  ASSERT_TRUE(app->process.wait_for_stderr(message));
  // Several more rows fail meanwhile.
  EXPECT_TRUE(app->process.still_running_after(1s));
  // At 0.2 s per row about five more writes have failed by now, and the window must still be on
  // screen.
  EXPECT_TRUE(app->window.viewable());
  app->process.send_signal(SIGTERM);
  EXPECT_EQ(app->process.wait_for_exit(), e2e::exited_with(0));

  // Equality with a single message, not a search for it, is what proves that the later failures
  // stayed silent.
  EXPECT_EQ(app->process.stderr_text(), message);
  EXPECT_EQ(read_whole_file(log), c.left);
}

// Rows are about 40 bytes, the header 52.
const std::string nearly_full_log = header + "\n" + std::string(340, '#') + "\n";

// The log holds 52 + 340 + 1 = 393 bytes and the limit is 403, so 10 bytes of a row of about 40
// would still fit. A write cut off there leaves a partial line, which the comparison with the
// unchanged content would catch.
INSTANTIATE_TEST_SUITE_P(
    Limits, UnwritableLog,
    // A header that does not fit refuses the start instead (faults_test.cpp).
    testing::Values(WriteFailureCase{"row_past_the_limit", nearly_full_log,
                                     static_cast<long>(nearly_full_log.size()) + 10,
                                     nearly_full_log}),
    [](const testing::TestParamInfo<WriteFailureCase>& info) { return info.param.name; });

// ---- Stop signals at different moments ----

struct StopCase {
  const char* name;
  bool screenshot;
  // Called once the window is there; it picks the moment and the means of stopping, and leaves the
  // waiting for the exit to the test.
  std::function<void(e2e::RunningApp&, const std::string& log)> stop;
};

void PrintTo(const StopCase& c, std::ostream* out) { *out << c.name; }

class StopSignal : public testing::TestWithParam<StopCase> {};

TEST_P(StopSignal, LeavesExactlyOneShutdownRowLastAndExitsWithZero) {
  const StopCase& c = GetParam();
  ScratchDir scratch;
  std::string log = scratch.file("run.csv");
  std::string shot = scratch.file("shot.png");
  std::vector<std::string> args = {"--logging", log, "--interval", "1"};
  if (c.screenshot) args.insert(args.end(), {"--screenshot", shot});
  auto app = e2e::launch({.args = args});
  ASSERT_TRUE(app->has_window());
  // A failed ASSERT inside the callback leaves the callback alone; the test then still waits for
  // the exit and checks the log.
  c.stop(*app, log);
  EXPECT_EQ(app->process.wait_for_exit(), e2e::exited_with(0));

  std::vector<std::string> lines = e2e::log_lines(log);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), header);
  // Holds for the signal sent right after the window maps too, so even such a short run must log a
  // first reading.
  EXPECT_GE(e2e::count_rows(lines, "sample"), 1);
  EXPECT_TRUE(e2e::ends_with_one_shutdown_row(lines));
  EXPECT_FALSE(std::filesystem::exists(shot)) << "a screenshot was taken after all";
  EXPECT_EQ(app->process.stderr_text().find("screenshot written"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Moments, StopSignal,
    testing::Values(
        StopCase{"right_after_the_window_maps", false,
                 [](e2e::RunningApp& app, const std::string&) {
                   app.process.send_signal(SIGTERM);
                 }},
        StopCase{"while_settling_for_a_screenshot", true,
                 [](e2e::RunningApp& app, const std::string&) {
                   // Long enough for the program to be waiting to take its picture, yet it must
                   // end before the picture is taken, or the check that no file exists fails.
                   std::this_thread::sleep_for(500ms);
                   app.process.send_signal(SIGTERM);
                 }},
        StopCase{"in_a_burst_of_twenty", false,
                 [](e2e::RunningApp& app, const std::string& log) {
                   ASSERT_TRUE(e2e::wait_for_log_rows(log, "sample", 1));
                   // Pending signals of the same kind merge, so the program may notice fewer than
                   // twenty, and some may come while it is already stopping; one shutdown row must
                   // result either way.
                   for (int i = 0; i < 20; ++i) app.process.send_signal(SIGTERM);
                 }},
        StopCase{"together_with_the_close_request", false,
                 [](e2e::RunningApp& app, const std::string& log) {
                   ASSERT_TRUE(e2e::wait_for_log_rows(log, "sample", 1));
                   // The two requests travel separately, one through the X server and one as a
                   // signal, so either may be handled first and the other must not add a second
                   // shutdown row.
                   app.window.send_delete_request();
                   app.process.send_signal(SIGTERM);
                 }}),
    [](const testing::TestParamInfo<StopCase>& info) { return info.param.name; });

}  // namespace
