// The input as the contents of a sensor file and of a name file, and as text for the
// integer parser; each reader is held against the C library doing the same job.
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include "app/sensors/name_text.h"
#include "app/sensors/sensor_files.h"
#include "fuzz/fuzz_support.h"

namespace {

std::string file_dir;
std::string file_path;

void remove_file_dir() {
  unlink(file_path.c_str());
  rmdir(file_dir.c_str());
}

void write_file(const std::string& path, std::string_view bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

struct StrtolResult {
  bool parsed = false;  // digits found and the value fits a long
  long value = 0;
  std::size_t end = 0;  // offset just past the number
};

// strtol stops at the first zero byte just as the parsers stop at any non-digit.
StrtolResult c_strtol(std::string_view bytes) {
  std::string text(bytes);
  char* end = nullptr;
  errno = 0;
  long value = std::strtol(text.c_str(), &end, 10);
  StrtolResult result;
  result.end = static_cast<std::size_t>(end - text.c_str());
  result.parsed = result.end != 0 && errno != ERANGE;
  result.value = value;
  return result;
}

// A name file's first line as fgets into a zeroed buffer of `size` bytes reads it, one
// newline removed.
std::string fgets_line(const std::string& path, std::size_t size) {
  std::FILE* file = std::fopen(path.c_str(), "r");
  if (!file) return {};
  char buffer[128] = {};
  std::string name;
  if (std::fgets(buffer, int(size), file)) name = buffer;
  std::fclose(file);
  if (!name.empty() && name.back() == '\n') name.pop_back();
  return name;
}

void check_parse_leading_long(std::string_view bytes) {
  std::optional<long> parsed = parse_leading_long(bytes);
  StrtolResult expected = c_strtol(bytes);
  FUZZ_CHECK(parsed.has_value() == expected.parsed, "parse_leading_long(%s) %s, strtol %s",
             quoted(bytes).c_str(), parsed ? "parsed" : "failed",
             expected.parsed ? "parsed" : "failed");
  if (parsed) {
    FUZZ_CHECK(*parsed == expected.value, "parse_leading_long(%s) = %ld, strtol %ld",
               quoted(bytes).c_str(), *parsed, expected.value);
  }
}

// A reading is only believed when the whole number was seen; a number the reader could
// not see the end of may be refused, nothing else may.
void check_sensor_reading(std::string_view bytes) {
  constexpr std::size_t reader_window = 64;
  std::optional<double> celsius = read_sensor_celsius(file_path);
  StrtolResult expected = c_strtol(bytes);
  if (celsius) {
    FUZZ_CHECK(expected.parsed && *celsius == double(expected.value) / 1000.0,
               "file %s read as %.17g C, strtol says %s %ld", quoted(bytes).c_str(), *celsius,
               expected.parsed ? "parsed" : "failed", expected.value);
  } else {
    FUZZ_CHECK(!expected.parsed || expected.end >= reader_window,
               "file %s refused, strtol parsed %ld", quoted(bytes).c_str(), expected.value);
  }
}

// As fgets sees the line, then cut to 95 bytes where no UTF-8 character is split (the
// byte after the cut tells whether one would be).
void check_name(std::string_view bytes) {
  std::string name = read_name_file(file_path);
  std::string expected = fgets_line(file_path, 97);
  cut_to_fit(expected, 95);
  FUZZ_CHECK(name.size() <= 95, "name of %zu bytes from %s", name.size(), quoted(bytes).c_str());
  FUZZ_CHECK(name == expected, "file %s named %s, fgets gives %s", quoted(bytes).c_str(),
             quoted(name).c_str(), quoted(expected).c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/fuzz_sensor_files.XXXXXX";
  if (!mkdtemp(pattern.data())) std::abort();
  file_dir = pattern;
  file_path = file_dir + "/temp";
  std::atexit(remove_file_dir);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  check_parse_leading_long(bytes);
  write_file(file_path, bytes);
  check_sensor_reading(bytes);
  check_name(bytes);
  return 0;
}
