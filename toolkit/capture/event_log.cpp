/*
 * Keeps a CSV log in one process-wide EventLog, building each line as text and handing it to
 * HeadedFile. A successful open must come first; rows then follow, and the first close adds the
 * shutdown row. Later closes, from the exit hook or the destructor, do nothing.
 */
#include "toolkit/capture/event_log.h"

#include "toolkit/capture/utc_time.h"

std::mutex log_lock;
EventLog event_log;

namespace {

const HeadedFileWords log_words{
    "logging file", [](const std::string& path, const std::string& found, const std::string& expected) {
      return "logging file " + path + " exists with different header '" + found + "', expected '" + expected +
             "'; refusing to append/truncate";
    }};

void close_unlocked(EventLog& log) {
  if (log.file.fd < 0 || log.closed) return;
  // The row must go out before the file closes. It carries no values, so each field stays empty.
  log.append_row({}, "shutdown");
  log.file.close();
  log.closed = true;
}

}  // namespace

std::string log_header(const std::vector<std::string>& fields) {
  std::string header = "timestamp,app,event";
  for (const std::string& field : fields) header += "," + field;
  return header;
}

std::string log_timestamp(std::time_t when) { return utc_seconds_text(when); }

std::string log_row(const std::string& timestamp, const std::string& app, const std::string& event,
                    std::size_t field_count, const std::vector<std::string>& values) {
  std::string row = timestamp + "," + app + "," + event;
  // Runs over the fields, not the values: three fields and the single value 1 give ",1,,", and
  // surplus values are dropped.
  for (std::size_t i = 0; i < field_count; ++i) {
    row += ',';
    if (i < values.size()) row += values[i];
  }
  row += '\n';
  return row;
}

EventLog::~EventLog() { close_unlocked(*this); }

bool EventLog::open(const std::string& log_path, const std::string& app_name,
                    const std::vector<std::string>& field_names, std::string& error) {
  app = app_name;
  fields = field_names;
  if (!file.open(log_path, log_header(fields), log_words, error)) return false;
  closed = false;
  return true;
}

// Takes no lock: close_unlocked calls it with log_lock held, and one thread must not lock a
// std::mutex twice.
void EventLog::append_row(const std::vector<std::string>& values, const std::string& event) {
  file.append(log_row(log_timestamp(std::time(nullptr)), app, event, fields.size(), values));
}

void EventLog::close_with_shutdown_row() {
  std::lock_guard<std::mutex> hold(log_lock);
  close_unlocked(*this);
}

void close_event_log_at_exit() { event_log.close_with_shutdown_row(); }
