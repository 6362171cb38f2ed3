#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

inline constexpr char default_sysfs_root[] = "/sys";
// What fgets keeps of a name file's line in a 96-byte buffer.
inline constexpr size_t longest_name = 95;

/* Parsing */
// The integer at the start of text, read as fscanf "%ld" reads it: leading white space,
// an optional sign, then digits; whatever follows the digits is ignored. nullopt when
// there are no digits or the value does not fit a long.
std::optional<long> parse_leading_long(std::string_view text);

/* A file read again and again */
// A sensor's value file, or a device's power file, read at every reading. On sysfs the
// descriptor is kept open between readings: a read from offset 0 runs the driver's show
// function again. On any other filesystem (a test's tree) it is opened for each reading,
// since a file replaced under the same name must be seen. Opened without blocking: a FIFO
// or a stalled driver file must fail, not hang the reader.
class SensorFile {
 public:
  SensorFile() = default;
  explicit SensorFile(std::string path) : path_(std::move(path)) {}
  SensorFile(SensorFile&& other) noexcept;
  SensorFile& operator=(SensorFile&& other) noexcept;
  SensorFile(const SensorFile&) = delete;
  SensorFile& operator=(const SensorFile&) = delete;
  ~SensorFile();

  const std::string& path() const { return path_; }
  bool kept_open() const { return fd_ >= 0; }
  // One pread of up to `capacity` bytes from offset 0: the bytes read, or -1 (errno set)
  // when the file cannot be opened or read. A kept descriptor whose file has gone away
  // (ENODEV, ESTALE: the device was removed and may be back) is opened again once.
  ssize_t read(char* buffer, size_t capacity);

 private:
  void close_descriptor();

  std::string path_;
  int fd_ = -1;
  bool reopened_each_time_ = false;  // not on sysfs
};

/* Reading sysfs files */
// The integer the file holds now: nullopt when it cannot be read (EAGAIN, EINVAL,
// ENODATA, EIO, EPERM, EBUSY, a file that is gone ...) or holds no integer, or one too
// large for a long.
std::optional<long> read_integer(SensorFile& file);
// The first word of the file ("active", "D3cold"); empty when it cannot be read.
std::string read_word(SensorFile& file);
// The same for a file read once.
std::optional<long> read_sysfs_integer(const std::string& path);
// A sensor file's reading in degrees C (the file holds millidegrees); nullopt when the
// file cannot be opened or read, or holds no integer.
std::optional<double> read_sensor_celsius(const std::string& path);
// The first line of a name file without its newline, cut to at most longest_name bytes
// (never inside a UTF-8 character); empty when the file cannot be read or is empty.
std::string read_name_file(const std::string& path);
