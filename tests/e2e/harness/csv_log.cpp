/*
 * Reads a CSV log back as lines and rows, and counts, awaits or checks events in them. Counting
 * and the shutdown check both rest on parse_log_row(), which splits at plain commas and gives
 * quotes no meaning. Nothing is remembered between calls: each poll reads the whole file again, so
 * rows added meanwhile are seen.
 */
#include "tests/e2e/harness/csv_log.h"

#include <cstdio>
#include <thread>

#include "tests/support/scratch_dir.h"

namespace e2e {
namespace {

std::vector<std::string> split_at_commas(const std::string& line) {
  // Starting with one column makes an empty line one empty column, and "a," two.
  std::vector<std::string> columns(1);
  for (char c : line) {
    if (c == ',')
      columns.emplace_back();
    else
      columns.back() += c;
  }
  return columns;
}

std::string numbered(const std::vector<std::string>& lines) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i)
    text += "  " + std::to_string(i + 1) + ": " + lines[i] + "\n";
  return text;
}

}  // namespace

std::vector<std::string> log_lines(const std::string& path) {
  std::string bytes = read_whole_file(path);
  std::vector<std::string> lines;
  std::size_t begin = 0;
  // A blank line is kept as an empty string, so indexes match the line numbers in the file.
  for (std::size_t end; (end = bytes.find('\n', begin)) != std::string::npos; begin = end + 1)
    lines.push_back(bytes.substr(begin, end - begin));
  return lines;
}

LogRow parse_log_row(const std::string& line) {
  std::vector<std::string> columns = split_at_commas(line);
  // Padding makes the three indexes and begin() + 3 below valid: "t,app" gives an empty event and
  // no values.
  columns.resize(std::max<std::size_t>(columns.size(), 3));
  return {columns[0], columns[1], columns[2], {columns.begin() + 3, columns.end()}};
}

std::optional<std::time_t> parse_log_timestamp(const std::string& text) {
  if (text.size() != 20) return std::nullopt;
  std::tm utc{};
  int consumed = 0;
  // sscanf counts conversions, not literals, so it returns 6 even without the "Z". %n is reached
  // only after the "Z" has matched; otherwise consumed stays 0.
  if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2dZ%n", &utc.tm_year, &utc.tm_mon,
                  &utc.tm_mday, &utc.tm_hour, &utc.tm_min, &utc.tm_sec, &consumed) != 6 ||
      consumed != 20) {
    return std::nullopt;
  }
  // std::tm counts years from 1900 and months from 0, so 2024-03 becomes 124 and 2. timegm then
  // reads the fields as UTC, whatever the local time zone.
  utc.tm_year -= 1900;
  utc.tm_mon -= 1;
  return timegm(&utc);
}

int count_rows(const std::vector<std::string>& lines, const std::string& event) {
  int count = 0;
  for (const std::string& line : lines) count += parse_log_row(line).event == event;
  return count;
}

bool wait_for_log_rows(const std::string& path, const std::string& event, int count,
                       std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  // Counts before looking at the clock, so rows already there succeed even with a zero timeout. A
  // file that cannot be read yet has no rows and is polled on.
  while (count_rows(log_lines(path), event) < count) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

::testing::AssertionResult ends_with_one_shutdown_row(const std::vector<std::string>& lines) {
  int shutdowns = count_rows(lines, "shutdown");
  bool last = !lines.empty() && parse_log_row(lines.back()).event == "shutdown";
  // Stays true for a row without value columns. "t,heatstrip,shutdown,," passes too, with two
  // empty values.
  bool empty_values = true;
  if (last) {
    for (const std::string& value : parse_log_row(lines.back()).values)
      empty_values = empty_values && value.empty();
  }
  if (shutdowns == 1 && last && empty_values) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "expected exactly one shutdown row with empty values as the last line; the log "
            "holds "
         << shutdowns << " shutdown row(s):\n"
         << numbered(lines);
}

}  // namespace e2e
