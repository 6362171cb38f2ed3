/*
 * Checks EventLog, a CSV log with a header, sample rows and a closing shutdown row, against real
 * files in a scratch directory. Most tests prepare a file, open the log through the fixture,
 * append under log_lock and let an explicit close or the destructor end it. rows_added_after then
 * confirms that the earlier content is untouched and returns the new rows without timestamps.
 * Others cover refused files, racing threads, simultaneous starts, a file size limit, and the
 * functions that build rows, headers and timestamps.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <latch>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/scratch_dir.h"
#include "toolkit/capture/event_log.h"

namespace {

const std::vector<std::string> heatstrip_fields = {"max_temp_millic", "battery_percent"};
const std::string heatstrip_header = "timestamp,app,event,max_temp_millic,battery_percent";

// A final newline does not produce an extra empty line: "a\nb\n" gives two lines, and so does
// "a\nb".
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The line without its timestamp, after checking that the timestamp is well formed.
std::string untimed(const std::string& line) {
  static const std::regex stamped(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ,(.*)$)");
  std::smatch match;
  // The marker makes a bad line differ from the expected row, so the caller's comparison fails and
  // prints the line. A stray carriage return at the end is caught too, because the dot in the
  // pattern does not match one.
  if (!std::regex_match(line, match, stamped)) return "malformed: " + line;
  return match[1];
}

using Rows = std::vector<std::string>;
const Rows one_sample_then_shutdown = {"heatstrip,sample,48000,87", "heatstrip,shutdown,,"};

// The rows after `kept`, untimed, once the file is checked to still start with `kept`.
Rows rows_added_after(const std::string& path, const std::string& kept) {
  std::string after = read_whole_file(path);
  // A file shorter than `kept` also compares unequal, so the substr below never starts past the
  // end. A file equal to `kept` yields no rows.
  if (after.compare(0, kept.size(), kept) != 0) {
    ADD_FAILURE() << "the file no longer starts with what it held:\n" << after;
    return {};
  }
  Rows rows;
  for (const std::string& line : lines_of(after.substr(kept.size()))) rows.push_back(untimed(line));
  return rows;
}

class EventLogFile : public ::testing::Test {
 protected:
  bool open(EventLog& log, const std::string& path) {
    // Clearing the text first keeps a message from an earlier case from satisfying the check of a
    // later one.
    error.clear();
    return log.open(path, "heatstrip", heatstrip_fields, error);
  }
  void append(EventLog& log, const std::vector<std::string>& values) {
    // append_row is called with log_lock held, whereas the tests call close_with_shutdown_row
    // without holding it.
    std::lock_guard<std::mutex> hold(log_lock);
    log.append_row(values, "sample");
  }

  ScratchDir dir;
  std::string error;
};

TEST_F(EventLogFile, NewFileInNewDirectoriesGetsHeaderRowsAndOneShutdownRow) {
  std::string path = dir.file("a/b/log.csv");
  {
    EventLog log;
    ASSERT_TRUE(open(log, path)) << error;
    append(log, {"48000", "87"});
    log.close_with_shutdown_row();
    // Neither the second close, nor the append after it, nor the destructor may add anything: the
    // file must still end with a single shutdown row.
    log.close_with_shutdown_row();
    append(log, {"1", "2"});
  }
  EXPECT_EQ(rows_added_after(path, heatstrip_header + "\n"), one_sample_then_shutdown);
}

TEST_F(EventLogFile, AppendsToAFileThatStartsWithTheHeader) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"earlier run", heatstrip_header + "\n2026-03-01T12:00:00Z,heatstrip,sample,1,2\n"},
      {"header ended by CRLF", heatstrip_header + "\r\n"},
      {"empty file", ""},
  };
  for (const auto& [name, content] : cases) {
    SCOPED_TRACE(name);
    std::string path = dir.file("existing.csv");
    write_whole_file(path, content);
    {
      EventLog log;
      ASSERT_TRUE(open(log, path)) << error;
      append(log, {"48000", "87"});
    }
    // For an empty file, open has to write the header itself, so the header counts as the content
    // the new rows follow. In the other cases the file must keep its bytes exactly, including the
    // CRLF.
    std::string kept = content.empty() ? heatstrip_header + "\n" : content;
    EXPECT_EQ(rows_added_after(path, kept), one_sample_then_shutdown);
  }
}

TEST_F(EventLogFile, RefusesAFileWithAnotherHeaderAndLeavesItAlone) {
  std::string path = dir.file("foreign.csv");
  std::string content = "timestamp,app,event\n2026-03-01T12:00:00Z,other,sample\n";
  write_whole_file(path, content);
  EventLog log;
  EXPECT_FALSE(open(log, path));
  EXPECT_EQ(error, "logging file " + path +
                       " exists with different header 'timestamp,app,event', expected "
                       "'timestamp,app,event,max_temp_millic,battery_percent'; refusing to "
                       "append/truncate");
  // Closing a log whose open was refused must not write a shutdown row into the foreign file.
  log.close_with_shutdown_row();
  EXPECT_EQ(read_whole_file(path), content);
}

TEST_F(EventLogFile, QuotesOnlyTheStartOfALongForeignLine) {
  std::string path = dir.file("zeros.csv");
  // The file is one long line of zero bytes with no newline. Each zero is quoted as a backslash
  // and a 0, and the cut comes after 80 source bytes, so the quotation is 160 characters long
  // before the dots.
  write_whole_file(path, std::string(4095, '\0'));
  EventLog log;
  EXPECT_FALSE(open(log, path));
  std::string quoted;
  for (int i = 0; i < 80; ++i) quoted += "\\0";
  EXPECT_EQ(error, "logging file " + path + " exists with different header '" + quoted +
                       "...', expected 'timestamp,app,event,max_temp_millic,battery_percent'; "
                       "refusing to append/truncate");
}

TEST_F(EventLogFile, RefusesAFirstLineThatOnlyBeginsWithTheHeader) {
  // The first case catches a comparison that stops at a zero byte. In the second, carriage returns
  // like those of a CRLF ending run on for 5000 bytes, and only the x after them shows that the
  // line is not the header.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"zero byte after the header", heatstrip_header + std::string(1, '\0') + "x\n"},
      {"padded past the reader's buffer", heatstrip_header + std::string(5000, '\r') + "x\n"},
  };
  for (const auto& [name, content] : cases) {
    SCOPED_TRACE(name);
    std::string path = dir.file("lookalike.csv");
    write_whole_file(path, content);
    {
      EventLog log;
      EXPECT_FALSE(open(log, path));
    }
    EXPECT_NE(error.find("exists with different header"), std::string::npos) << error;
    EXPECT_EQ(read_whole_file(path), content);
  }
}

TEST_F(EventLogFile, StartsItsRowsOnALineOfTheirOwn) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"header without a line ending", heatstrip_header},
      {"last row cut short", heatstrip_header + "\n2026-03-01T12:00:00Z,heatstrip,sample,48"},
  };
  for (const auto& [name, content] : cases) {
    SCOPED_TRACE(name);
    std::string path = dir.file("unterminated.csv");
    write_whole_file(path, content);
    {
      EventLog log;
      ASSERT_TRUE(open(log, path)) << error;
      append(log, {"48000", "87"});
    }
    // The newline after `content` is the one the log must add before its first row. The row that
    // was cut short stays as it was and is not repaired.
    EXPECT_EQ(rows_added_after(path, content + "\n"), one_sample_then_shutdown);
  }
}

TEST_F(EventLogFile, ReportsAPathThatCannotBeOpened) {
  write_whole_file(dir.file("plain"), "x");
  // The two cases fail differently in the system: the path is itself a directory, or one of its
  // parents is a plain file.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {dir.path(), "Is a directory"},
      {dir.file("plain/log.csv"), "Not a directory"},
  };
  for (const auto& [path, reason] : cases) {
    EventLog log;
    EXPECT_FALSE(open(log, path));
    EXPECT_EQ(error, "cannot open logging file " + path + ": " + reason);
  }
}

// Four writers offer 400 rows while three closers compete. How many rows get in before the close
// depends on scheduling, so the count is not checked. What must hold is the order: header first,
// whole sample rows between, and the one shutdown row last.
TEST_F(EventLogFile, ShutdownRowIsWrittenOnceWhenTheWorkerAndTheExitRace) {
  std::string path = dir.file("race.csv");
  EventLog log;
  ASSERT_TRUE(open(log, path)) << error;
  std::vector<std::thread> threads;
  for (int writer = 0; writer < 4; ++writer)
    threads.emplace_back([&, writer] {
      for (int i = 0; i < 100; ++i) append(log, {std::to_string(writer), std::to_string(i)});
    });
  for (int closer = 0; closer < 3; ++closer)
    threads.emplace_back([&] { log.close_with_shutdown_row(); });
  for (std::thread& thread : threads) thread.join();

  std::vector<std::string> lines = lines_of(read_whole_file(path));
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines.front(), heatstrip_header);
  EXPECT_EQ(untimed(lines.back()), "heatstrip,shutdown,,");
  static const std::regex sample_row(R"(heatstrip,sample,[0-3],\d+)");
  // The loop leaves out the header and the last line, so a second shutdown row or a torn row in
  // between fails the pattern.
  for (std::size_t i = 1; i + 1 < lines.size(); ++i)
    EXPECT_TRUE(std::regex_match(untimed(lines[i]), sample_row)) << lines[i];
}

// Starts of several runs at the same moment on a log that does not exist yet, each with
// its own descriptor: only one may write the header, and every other one must wait for it
// and append below.
TEST_F(EventLogFile, StartsAtOnceOnANewLogWriteOneHeader) {
  constexpr int starts = 6;
  for (int round = 0; round < 40 && !HasFailure(); ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // A new name for each round, so the threads again meet a log that does not exist.
    std::string path = dir.file("new" + std::to_string(round) + ".csv");
    std::latch all_ready(starts);
    std::vector<std::thread> threads;
    for (int start = 0; start < starts; ++start)
      threads.emplace_back([&] {
        EventLog log;
        // Each thread has its own message string, because the fixture's `error` would be written
        // by several threads at once.
        std::string failure;
        // The latch holds the threads until all six have arrived, which makes their opens overlap
        // as much as possible.
        all_ready.arrive_and_wait();
        EXPECT_TRUE(log.open(path, "heatstrip", heatstrip_fields, failure)) << failure;
      });
    for (std::thread& thread : threads) thread.join();

    std::vector<std::string> lines = lines_of(read_whole_file(path));
    // Each log is destroyed at the end of its thread and leaves one shutdown row, so six starts
    // give one header and six rows, seven lines.
    ASSERT_EQ(lines.size(), std::size_t(starts) + 1) << read_whole_file(path);
    EXPECT_EQ(lines.front(), heatstrip_header);
    for (std::size_t i = 1; i < lines.size(); ++i)
      EXPECT_EQ(untimed(lines[i]), "heatstrip,shutdown,,");
  }
}

TEST_F(EventLogFile, TeardownAtExitWritesTheShutdownRowOfAnOpenLog) {
  std::string path = dir.file("teardown.csv");
  {
    EventLog log;
    ASSERT_TRUE(open(log, path)) << error;
  }
  EXPECT_EQ(rows_added_after(path, heatstrip_header + "\n"), (Rows{"heatstrip,shutdown,,"}));
}

// Lets the files of this process grow by only a few bytes, as a full disk would.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    // By default SIGXFSZ kills a process that writes past the limit. With the signal ignored, the
    // write fails with "File too large" instead, and the log can report it.
    old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &old_);
    rlimit lowered = old_;
    // Only the soft limit is lowered; the hard limit stays, so the destructor may raise it again
    // without privileges.
    lowered.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lowered);
  }
  ~FileSizeLimit() {
    // The limit goes back first, so there is no moment in which the old signal handling meets the
    // lowered limit.
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, old_handler_);
  }

 private:
  rlimit old_{};
  void (*old_handler_)(int) = nullptr;
};

TEST_F(EventLogFile, AFailedWriteIsReportedOnceAndLeavesNoPartialRow) {
  std::string path = dir.file("full.csv");
  // Earlier rows make the log larger than the error message, which the size limit must
  // not cut short where it is captured.
  std::string earlier = heatstrip_header + "\n";
  for (int i = 0; i < 30; ++i) earlier += "2026-03-01T12:00:00Z,heatstrip,sample,1,2\n";
  write_whole_file(path, earlier);
  EventLog log;
  ASSERT_TRUE(open(log, path)) << error;
  testing::internal::CaptureStderr();
  {
    // Room for part of one row only.
    FileSizeLimit limit(earlier.size() + 10);
    append(log, {"48000", "87"});
    append(log, {"49000", "86"});
  }
  // With the limit lifted, the log must work again, and this row must directly follow the earlier
  // content with no remains of the two failed ones.
  append(log, {"50000", "85"});
  log.close_with_shutdown_row();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "error: cannot write logging file " + path + ": File too large\n");

  EXPECT_EQ(rows_added_after(path, earlier), (Rows{"heatstrip,sample,50000,85", "heatstrip,shutdown,,"}));
}

TEST(EventLogLines, RowsHaveExactlyOneColumnPerHeaderField) {
  struct RowCase {
    std::vector<std::string> values;
    std::string expected;
  };
  // Missing values become empty columns and surplus ones are dropped, so the count passed in, here
  // 2, decides the width and not the number of values. An empty value keeps its column.
  const std::vector<RowCase> cases = {
      {{"48000", "87"}, "T,heatstrip,sample,48000,87\n"},
      {{"48000"}, "T,heatstrip,sample,48000,\n"},
      {{}, "T,heatstrip,sample,,\n"},
      {{"", "87"}, "T,heatstrip,sample,,87\n"},
      {{"1", "2", "3"}, "T,heatstrip,sample,1,2\n"},
  };
  for (const RowCase& c : cases)
    EXPECT_EQ(log_row("T", "heatstrip", "sample", 2, c.values), c.expected);
  EXPECT_EQ(log_row("T", "app", "shutdown", 0, {"x"}), "T,app,shutdown\n");
  EXPECT_EQ(log_header({}), "timestamp,app,event");
  EXPECT_EQ(log_header(heatstrip_fields), heatstrip_header);
}

TEST(EventLogLines, TimestampsAreUtcToTheSecond) {
  EXPECT_EQ(log_timestamp(0), "1970-01-01T00:00:00Z");
  // The value is 20513 days of 86400 s plus 43205 s, which is 12 hours and 5 seconds into the day.
  EXPECT_EQ(log_timestamp(1772366405), "2026-03-01T12:00:05Z");
}

}  // namespace
