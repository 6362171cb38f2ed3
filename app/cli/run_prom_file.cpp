/*
 * Publishes the monitor's state as a Prometheus text file, replaced after each sample. A
 * successful start stores the path, and a non-empty path is what switches the writing on. One
 * process-wide object holds that path, the cached chips and whether a failure has been reported.
 * Samples reach this file through write_sample_files, after the record has had them.
 */
#include "app/cli/run_prom_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/cli/run_recording.h"
#include "app/monitor/monitor_state.h"
#include "app/monitor/prom_report.h"
#include "app/sensors/sensor_scan.h"
#include "toolkit/capture/whole_file.h"

namespace {

struct PromFile {
  std::string path;  // empty: no file
  // The chips of the sensors named by `paths`, read once a discovery found them.
  std::vector<std::string> paths;
  // Runs parallel to paths: chips[i] belongs to the sensor at paths[i], so both are cleared and
  // filled together.
  std::vector<std::string> chips;
  bool failure_said = false;
};

PromFile& prom_file() {
  static PromFile file;
  return file;
}

std::string directory_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == path.npos) return ".";
  // "/b.prom" gives "/", since the part before its slash would be empty; "a/b.prom" gives "a".
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Chips are read from the tree, so only when a discovery brought other sensors.
const std::vector<std::string>& chips_of(PromFile& file, const MonitorState& state) {
  const auto same_path = [](const SensorRecord& sensor, const std::string& path) { return sensor.path == path; };
  // With both ends given, std::equal compares lengths too, so a sensor added or removed at the end
  // also refreshes the cache, as does a new order.
  if (!std::equal(state.sensors.begin(), state.sensors.end(), file.paths.begin(), file.paths.end(), same_path)) {
    file.paths.clear();
    file.chips.clear();
    for (const SensorRecord& sensor : state.sensors) {
      file.paths.push_back(sensor.path);
      file.chips.push_back(sensor_chip(sensor));
    }
  }
  return file.chips;
}

}  // namespace

std::optional<std::string> prom_file_directory_error(const std::string& path) {
  const std::string directory = directory_of(path);
  struct stat info;
  // stat follows symbolic links, so a link to a directory is accepted.
  if (stat(directory.c_str(), &info) != 0) {
    return "cannot use --prom-file " + path + ": directory " + directory + ": " + std::strerror(errno);
  }
  if (!S_ISDIR(info.st_mode)) return "cannot use --prom-file " + path + ": " + directory + " is not a directory";
  // The new file is made beside the old one, so the directory itself must take it.
  if (faccessat(AT_FDCWD, directory.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
    // Making an entry in a directory takes search permission as well as write permission, and
    // AT_EACCESS asks for the effective user, as the later writes will.
    return "cannot use --prom-file " + path + ": cannot write in " + directory + ": " + std::strerror(errno);
  }
  return std::nullopt;
}

bool start_prom_file(const std::string& path) {
  if (std::optional<std::string> error = prom_file_directory_error(path)) {
    std::fprintf(stderr, "error: %s\n", error->c_str());
    return false;
  }
  // Stored only after the check, so prom_file_started stays false when a start is refused.
  prom_file().path = path;
  return true;
}

bool prom_file_started() { return !prom_file().path.empty(); }

void write_prom_file(const MonitorState& state) {
  PromFile& file = prom_file();
  // Returning before chips_of also spares the chip reads while there is no sample.
  if (file.path.empty() || samples_kept(state.samples) == 0) return;
  const std::string text = prom_text(prom_snapshot(state, chips_of(file, state)));
  if (write_file_atomically(file.path, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()})) {
    // Success arms the message again: if writes 1 to 3 fail, 4 succeeds and 5 fails, only 1 and 5
    // are reported.
    file.failure_said = false;
    return;
  }
  if (file.failure_said) return;
  file.failure_said = true;
  // Make no call between the failed write and this strerror, as it could change errno.
  std::fprintf(stderr, "heatstrip: cannot write the Prometheus file %s: %s; sampling goes on\n", file.path.c_str(),
               std::strerror(errno));
}

void write_sample_files(const MonitorState& state) {
  record_sample(state);
  write_prom_file(state);
}
