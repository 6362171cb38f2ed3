/*
 * Checks a whole heatstrip log line by line and extracts its sample values. Lines are taken apart
 * by the csv_log functions, and the first line that breaks a rule decides the failure message.
 */
#include "tests/e2e/harness/log_checks.h"

#include "tests/e2e/harness/csv_log.h"

namespace e2e {
namespace {

const char log_header[] = "timestamp,app,event,max_temp_millic,battery_percent";

::testing::AssertionResult bad_line(std::size_t index, const std::string& line,
                                    const std::string& why) {
  // `index` counts from 0, the message from 1 as editors do.
  return ::testing::AssertionFailure() << "line " << index + 1 << " '" << line << "' " << why;
}

}  // namespace

::testing::AssertionResult is_well_formed_log(const std::vector<std::string>& lines) {
  if (lines.empty()) return ::testing::AssertionFailure() << "the log holds no complete line";
  if (lines[0] != log_header) return bad_line(0, lines[0], "is not the header");
  std::time_t previous = 0;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    LogRow row = parse_log_row(lines[i]);
    std::optional<std::time_t> when = parse_log_timestamp(row.timestamp);
    if (!when) return bad_line(i, lines[i], "has no valid timestamp");
    // Equal timestamps pass, because rows written within the same second share one.
    if (*when < previous) return bad_line(i, lines[i], "goes back in time");
    previous = *when;
    if (row.app != "heatstrip") return bad_line(i, lines[i], "names another app");
    // Three fixed columns and two values make five. parse_log_row() pads a short row only up to
    // the event, so "t,heatstrip,sample" arrives with no values and fails here.
    if (row.values.size() != 2) return bad_line(i, lines[i], "does not have 5 columns");
    bool last = i + 1 == lines.size();
    // A shutdown row is allowed but not required; ends_with_one_shutdown_row() is the check that
    // demands it.
    if (row.event == "shutdown" && !last)
      return bad_line(i, lines[i], "is a shutdown row before the end");
    if (row.event != "sample" && row.event != "shutdown")
      return bad_line(i, lines[i], "has an unknown event");
  }
  return ::testing::AssertionSuccess();
}

// The header drops out by itself, as its third column reads "event". Rows are not validated, so a
// malformed sample may yield a different number of values.
std::vector<std::vector<std::string>> sample_values(const std::vector<std::string>& lines) {
  std::vector<std::vector<std::string>> values;
  for (const std::string& line : lines) {
    LogRow row = parse_log_row(line);
    if (row.event == "sample") values.push_back(row.values);
  }
  return values;
}

}  // namespace e2e
