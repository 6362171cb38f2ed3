#include "app/sensors/sensor_files.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "app/sensors/name_text.h"

namespace {

bool is_c_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

struct ParsedLong {
  std::optional<long> value;
  size_t end = 0;  // offset just past the last digit
};

ParsedLong parse_long_at_start(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && is_c_space(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const size_t first_digit = i;
  // Accumulate towards the negative side, which holds one more value than the positive.
  long value = 0;
  bool overflow = false;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    const int digit = text[i] - '0';
    if (value < (LONG_MIN + digit) / 10) overflow = true;
    if (!overflow) value = value * 10 - digit;
  }
  if (i == first_digit || overflow) return {std::nullopt, i};
  if (!negative) {
    if (value == LONG_MIN) return {std::nullopt, i};
    value = -value;
  }
  return {value, i};
}

// Sysfs files are opened non-blocking: a FIFO or a stalled driver file must fail, not
// hang the program. A sysfs attribute delivers its whole value in one read.
int open_value_file(const std::string& path) { return open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); }

ssize_t read_from_start(int fd, char* buffer, size_t capacity) {
  ssize_t n;
  do {
    n = pread(fd, buffer, capacity, 0);
  } while (n < 0 && errno == EINTR);
  return n;
}

bool on_sysfs(int fd) {
  struct statfs filesystem {};
  return fstatfs(fd, &filesystem) == 0 && filesystem.f_type == SYSFS_MAGIC;
}

// The device behind a kept descriptor went away; a new one of the same name may be there.
bool stale(int error) { return error == ENODEV || error == ESTALE; }

// Opens, reads and closes, with errno as the open or the read left it.
ssize_t read_once(const std::string& path, char* buffer, size_t capacity) {
  const int fd = open_value_file(path);
  if (fd < 0) return -1;
  const ssize_t n = read_from_start(fd, buffer, capacity);
  const int error = errno;
  close(fd);
  errno = error;
  return n;
}

std::optional<long> parsed_value(const char* buffer, ssize_t n, size_t capacity) {
  if (n <= 0) return std::nullopt;
  const ParsedLong parsed = parse_long_at_start(std::string_view(buffer, size_t(n)));
  // Digits running up to the end of a full buffer may go on beyond it.
  if (size_t(n) == capacity && parsed.end == capacity) return std::nullopt;
  return parsed.value;
}

}  // namespace

std::optional<long> parse_leading_long(std::string_view text) {
  return parse_long_at_start(text).value;
}

SensorFile::SensorFile(SensorFile&& other) noexcept
    : path_(std::move(other.path_)), fd_(other.fd_), reopened_each_time_(other.reopened_each_time_) {
  other.fd_ = -1;
}

SensorFile& SensorFile::operator=(SensorFile&& other) noexcept {
  if (this != &other) {
    close_descriptor();
    path_ = std::move(other.path_);
    fd_ = other.fd_;
    reopened_each_time_ = other.reopened_each_time_;
    other.fd_ = -1;
  }
  return *this;
}

SensorFile::~SensorFile() { close_descriptor(); }

void SensorFile::close_descriptor() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

ssize_t SensorFile::read(char* buffer, size_t capacity) {
  if (fd_ >= 0) {
    const ssize_t n = read_from_start(fd_, buffer, capacity);
    if (n >= 0 || !stale(errno)) return n;
    close_descriptor();
  }
  if (!reopened_each_time_) {
    const int fd = open_value_file(path_);
    if (fd < 0) return -1;
    // Asked once: a file's filesystem does not change under its name.
    if (on_sysfs(fd)) {
      fd_ = fd;
      return read_from_start(fd_, buffer, capacity);
    }
    close(fd);
    reopened_each_time_ = true;
  }
  return read_once(path_, buffer, capacity);
}

std::optional<long> read_integer(SensorFile& file) {
  char buffer[64];
  return parsed_value(buffer, file.read(buffer, sizeof buffer), sizeof buffer);
}

std::string read_word(SensorFile& file) {
  char buffer[64];
  const ssize_t n = file.read(buffer, sizeof buffer);
  if (n <= 0) return {};
  std::string_view text(buffer, size_t(n));
  size_t start = 0;
  while (start < text.size() && is_c_space(text[start])) ++start;
  size_t end = start;
  while (end < text.size() && !is_c_space(text[end])) ++end;
  return std::string(text.substr(start, end - start));
}

std::optional<long> read_sysfs_integer(const std::string& path) {
  char buffer[64];
  return parsed_value(buffer, read_once(path, buffer, sizeof buffer), sizeof buffer);
}

std::optional<double> read_sensor_celsius(const std::string& path) {
  std::optional<long> millidegrees = read_sysfs_integer(path);
  if (!millidegrees) return std::nullopt;
  return double(*millidegrees) / 1000.0;
}

std::string read_name_file(const std::string& path) {
  // One byte more than a name holds, to see whether the line goes on.
  char buffer[longest_name + 1] = {};
  const ssize_t n = read_once(path, buffer, sizeof buffer);
  if (n <= 0) return {};
  // As fgets would see it: the first line, up to the first zero byte.
  std::string_view line(buffer, size_t(n));
  if (const size_t newline = line.find('\n'); newline != line.npos) line = line.substr(0, newline);
  line = line.substr(0, strnlen(line.data(), line.size()));
  return std::string(line.substr(0, cut_length(line, longest_name)));
}
