#include "app/cli/run_recording.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "app/monitor/monitor_state.h"
#include "app/monitor/reading_record.h"
#include "toolkit/capture/headed_file.h"

namespace {

const HeadedFileWords record_words{
    "recording file", [](const std::string& path, const std::string& found, const std::string& expected) {
      return "recording file " + path + " has other columns '" + found + "' than this run's '" + expected +
             "'; refusing to append";
    }};

struct Recording {
  HeadedFile file;
  std::vector<std::string> columns;  // the sensors' names, as in the header
  bool to_standard_output = false;
  bool stopped = false;
};

Recording& recording() {
  static Recording record;
  return record;
}

std::vector<std::string> names_of(const std::vector<SensorRecord>& sensors) {
  std::vector<std::string> names;
  for (const SensorRecord& sensor : sensors) names.push_back(sensor.name);
  return names;
}

}  // namespace

void start_recording_or_exit(const std::string& path, const std::vector<SensorRecord>& sensors) {
  Recording& record = recording();
  record.to_standard_output = path == "-";
  if (sensors.empty()) return;
  record.columns = names_of(sensors);
  const std::string header = record_header(record.columns);
  std::string error;
  const bool opened = record.to_standard_output
                          ? record.file.open_stream(STDOUT_FILENO, "(standard output)", header, record_words, error)
                          : record.file.open(path, header, record_words, error);
  if (!opened) {
    std::fprintf(stderr, "error: %s\n", error.c_str());
    std::exit(2);
  }
}

void record_sample(const MonitorState& state) {
  Recording& record = recording();
  if (record.file.fd < 0 || record.stopped || samples_kept(state.samples) == 0) return;
  const auto same_name = [](const SensorRecord& sensor, const std::string& column) { return sensor.name == column; };
  if (!std::equal(state.sensors.begin(), state.sensors.end(), record.columns.begin(), record.columns.end(), same_name)) {
    record.stopped = true;
    std::fprintf(stderr, "heatstrip: recording to %s stopped: the sensors are no longer its columns\n",
                 record.file.path.c_str());
    return;
  }
  const int newest = samples_kept(state.samples) - 1;
  record.file.append(record_row(sample_time_ms(state.samples, newest), sample_readings(state.samples, newest)));
}

FILE* console_stream() { return recording().to_standard_output ? stderr : stdout; }
