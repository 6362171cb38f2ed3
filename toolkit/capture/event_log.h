#pragma once
#include <ctime>
#include <mutex>
#include <string>
#include <vector>

#include "toolkit/capture/headed_file.h"

// The append-only CSV log of a run: a header naming the columns, then "sample" rows and
// one final "shutdown" row. An existing file is only appended to when its first line is
// exactly the header this log would write (headed_file.h has the rules of the file).
struct EventLog {
  HeadedFile file;
  std::string app;
  std::vector<std::string> fields;  // the columns after "event"
  bool closed = true;

  EventLog() = default;
  EventLog(const EventLog&) = delete;
  EventLog& operator=(const EventLog&) = delete;
  // Writes the shutdown row when the log is still open. Runs at process exit, when the
  // log lock may already be gone, so it does not take it.
  ~EventLog();

  // Called once. On false, error holds one line and nothing was written.
  bool open(const std::string& log_path, const std::string& app_name,
            const std::vector<std::string>& field_names, std::string& error);
  // values match fields by position; missing ones are empty. Nothing happens while the
  // log is not open. The caller holds log_lock.
  void append_row(const std::vector<std::string>& values, const std::string& event);
  // Takes log_lock. Writes the "shutdown" row and closes the file the first time only.
  void close_with_shutdown_row();
};

/* Lines of the file */
std::string log_header(const std::vector<std::string>& fields);
std::string log_timestamp(std::time_t when);
std::string log_row(const std::string& timestamp, const std::string& app, const std::string& event,
                    std::size_t field_count, const std::vector<std::string>& values);

/* The process-wide log */
// Serialises every row written by the worker with the shutdown row written at exit.
extern std::mutex log_lock;
extern EventLog event_log;
// For atexit, right after event_log.open succeeded.
void close_event_log_at_exit();
