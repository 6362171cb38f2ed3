// The first bytes of an existing log file against the event log's header check.
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "toolkit/capture/event_log.h"

namespace {

const std::vector<std::string> fields = {"max_temp_millic", "battery_percent"};
const std::string header = "timestamp,app,event,max_temp_millic,battery_percent";
const std::string shutdown_tail = ",heatstrip,shutdown,,\n";
constexpr std::size_t timestamp_size = 20;
constexpr std::size_t reader_buffer = 4096;

std::string log_dir;
std::string log_path;

void remove_log_dir() {
  unlink(log_path.c_str());
  rmdir(log_dir.c_str());
}

void write_file(const std::string& path, std::string_view bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string read_file(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The whole first line, however long and whatever bytes it holds, less its line ending.
std::string_view first_line_without_ending(std::string_view bytes) {
  std::string_view line = bytes.substr(0, bytes.find('\n'));
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
  return line;
}

// After the file's own bytes (and a header for an empty one), exactly one shutdown row,
// on a line of its own.
void check_appended(std::string_view before, const std::string& after) {
  std::string expected_start(before);
  if (before.empty()) expected_start = header + "\n";
  if (expected_start.back() != '\n') expected_start += '\n';
  FUZZ_CHECK(after.size() == expected_start.size() + timestamp_size + shutdown_tail.size() &&
                 after.compare(0, expected_start.size(), expected_start) == 0 &&
                 after.compare(after.size() - shutdown_tail.size(), shutdown_tail.size(),
                               shutdown_tail) == 0,
             "after accepting %s the file holds %s", quoted(before).c_str(),
             quoted(after).c_str());
  std::size_t row_start = expected_start.size();
  FUZZ_CHECK(after[row_start - 1] == '\n', "the shutdown row is glued to the line before: %s",
             quoted(after).c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/fuzz_log_header.XXXXXX";
  if (!mkdtemp(pattern.data())) std::abort();
  log_dir = pattern;
  log_path = log_dir + "/run.csv";
  std::atexit(remove_log_dir);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view before(reinterpret_cast<const char*>(data), size);
  write_file(log_path, before);
  bool accepted;
  std::string error;
  {
    EventLog log;
    accepted = log.open(log_path, "heatstrip", fields, error);
  }  // its end writes the shutdown row
  std::string after = read_file(log_path);

  bool is_log = before.empty() || first_line_without_ending(before) == header;
  // A first line longer than the reader's buffer may be refused even when it is the
  // header padded with carriage returns; nothing else may be.
  bool line_too_long = before.find('\n') >= reader_buffer && before.size() >= reader_buffer;
  FUZZ_CHECK(accepted ? is_log : !is_log || line_too_long, "open gave %d for %s (error %s)",
             int(accepted), quoted(before).c_str(), quoted(error).c_str());
  if (accepted) {
    check_appended(before, after);
  } else {
    FUZZ_CHECK(after == before, "a refused file changed from %s to %s", quoted(before).c_str(),
               quoted(after).c_str());
    FUZZ_CHECK(error.rfind("logging file " + log_path + " exists with different header '", 0) == 0,
               "error %s", quoted(error).c_str());
  }
  return 0;
}
