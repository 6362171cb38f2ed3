#include "toolkit/capture/event_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "toolkit/capture/parent_directories.h"
#include "toolkit/capture/write_all.h"

std::mutex log_lock;
EventLog event_log;

namespace {

void report_write_failure(EventLog& log, int error) {
  if (log.write_failure_reported) return;
  log.write_failure_reported = true;
  std::fprintf(stderr, "error: cannot write logging file %s: %s\n", log.path.c_str(),
               std::strerror(error));
}

// One write per line, so rows never interleave. A line that only partly reached the file
// is cut off again: the next row would otherwise be glued to its remains.
void write_line(EventLog& log, const std::string& line) {
  struct stat before;
  bool size_known = fstat(log.fd, &before) == 0 && S_ISREG(before.st_mode);
  if (write_all(log.fd, line.data(), line.size())) return;
  int error = errno;
  if (size_known && ftruncate(log.fd, before.st_size) != 0) {
    // Nothing more can be done; the failure is reported below.
  }
  report_write_failure(log, error);
}

void close_unlocked(EventLog& log) {
  if (log.fd < 0 || log.closed) return;
  log.append_row({}, "shutdown");
  if (close(log.fd) != 0) report_write_failure(log, errno);
  log.fd = -1;
  log.closed = true;
}

struct FirstLine {
  bool present = false;   // the file holds at least one byte
  bool complete = false;  // the whole line fit the buffer
  bool file_ends_with_newline = false;
  std::string text;  // without its line ending; zero bytes kept
};

// A first line that does not fit the buffer is never the header, and a zero byte must
// not end the comparison early: either would let a foreign file pass for a log.
FirstLine read_first_line(const std::string& path) {
  FirstLine line;
  std::FILE* file = std::fopen(path.c_str(), "re");
  if (!file) return line;
  char buffer[4096];
  std::size_t got = std::fread(buffer, 1, sizeof buffer, file);
  if (got > 0 && std::fseek(file, -1, SEEK_END) == 0) {
    line.file_ends_with_newline = std::fgetc(file) == '\n';
  }
  std::fclose(file);
  if (got == 0) return line;
  line.present = true;
  std::string_view bytes(buffer, got);
  std::size_t newline = bytes.find('\n');
  line.complete = newline != std::string_view::npos || got < sizeof buffer;
  line.text = bytes.substr(0, std::min(newline, sizeof buffer - 1));
  while (!line.text.empty() && (line.text.back() == '\r' || line.text.back() == '\n'))
    line.text.pop_back();
  return line;
}

// The line as the error message shows it: a zero byte would end the printed text, and
// a foreign file's first line may be thousands of bytes long (/dev/full gives 4095 zero
// bytes), so only its start is quoted.
std::string shown(const std::string& line) {
  constexpr std::size_t quoted_bytes = 80;
  std::string text;
  for (std::size_t i = 0; i < line.size() && i < quoted_bytes; ++i) {
    text += line[i] == '\0' ? std::string("\\0") : std::string(1, line[i]);
  }
  if (line.size() > quoted_bytes) text += "...";
  return text;
}

}  // namespace

std::string log_header(const std::vector<std::string>& fields) {
  std::string header = "timestamp,app,event";
  for (const std::string& field : fields) header += "," + field;
  return header;
}

std::string log_timestamp(std::time_t when) {
  std::tm utc{};
  gmtime_r(&when, &utc);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return buffer;
}

std::string log_row(const std::string& timestamp, const std::string& app, const std::string& event,
                    std::size_t field_count, const std::vector<std::string>& values) {
  std::string row = timestamp + "," + app + "," + event;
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
  path = log_path;
  app = app_name;
  fields = field_names;
  std::string expected = log_header(fields);
  make_parent_directories(path);

  // An existing but empty file reads no line and gets the header like a new one.
  FirstLine first_line = read_first_line(path);
  bool header_present = first_line.present;
  if (header_present && (!first_line.complete || first_line.text != expected)) {
    error = "logging file " + path + " exists with different header '" +
            shown(first_line.text) + "', expected '" + expected +
            "'; refusing to append/truncate";
    return false;
  }

  int opened = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (opened < 0) {
    error = "cannot open logging file " + path + ": " + std::strerror(errno);
    return false;
  }
  fd = opened;
  closed = false;
  if (!header_present) {
    write_line(*this, expected + "\n");
  } else if (!first_line.file_ends_with_newline) {
    // A header typed without a line ending, or a row cut short: the next row would be
    // glued to it.
    write_line(*this, "\n");
  }
  return true;
}

void EventLog::append_row(const std::vector<std::string>& values, const std::string& event) {
  if (fd < 0) return;
  write_line(*this, log_row(log_timestamp(std::time(nullptr)), app, event, fields.size(), values));
}

void EventLog::close_with_shutdown_row() {
  std::lock_guard<std::mutex> hold(log_lock);
  close_unlocked(*this);
}

void close_event_log_at_exit() { event_log.close_with_shutdown_row(); }
