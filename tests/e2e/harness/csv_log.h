#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

// Reading a program's CSV event log back while it runs and after it ended.
namespace e2e {

struct LogRow {
  std::string timestamp;
  std::string app;
  std::string event;
  std::vector<std::string> values;  // the columns after the event
};

// ---- Reading ----
// The file's complete lines, without their "\n"; a last line still being written is left
// out. Empty when the file cannot be read.
std::vector<std::string> log_lines(const std::string& path);
// Splits at every comma; fewer than three columns leave the missing ones empty.
LogRow parse_log_row(const std::string& line);
// Seconds since the epoch of a "YYYY-MM-DDTHH:MM:SSZ" (UTC) timestamp; none for any
// other text.
std::optional<std::time_t> parse_log_timestamp(const std::string& text);
int count_rows(const std::vector<std::string>& lines, const std::string& event);

// ---- Waiting ----
// Polls the file until it holds at least `count` rows of `event`.
bool wait_for_log_rows(const std::string& path, const std::string& event, int count,
                       std::chrono::milliseconds timeout = std::chrono::seconds(10));

// ---- Checks ----
// Exactly one "shutdown" row, it is the last line, and its value columns are empty.
::testing::AssertionResult ends_with_one_shutdown_row(const std::vector<std::string>& lines);

}  // namespace e2e
