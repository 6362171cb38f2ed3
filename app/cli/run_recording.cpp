/*
 * Appends one row per sample to a record, which is either a file or a stream lent by the caller.
 * The sensors present at the start fix the columns, and each later state is compared with them
 * before its row is written. Everything is kept in one process-wide Recording. Start it before
 * asking console_stream, whose answer depends on the path given there.
 */
#include "app/cli/run_recording.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/cli/heatstrip_options.h"
#include "app/monitor/monitor_state.h"
#include "app/monitor/reading_record.h"
#include "app/sensors/sensor_files.h"
#include "toolkit/capture/headed_file.h"

namespace {

const HeadedFileWords record_words{
    "recording file", [](const std::string& path, const std::string& found, const std::string& expected) {
      return "recording file " + path + " has other columns '" + found + "' than this run's '" + expected +
             "'; refusing to append";
    }};

// A file, or standard output.
struct Recording {
  HeadedFile file;
  // Non-null sends the lines to this stream, null to the file. It is borrowed and is not closed
  // here.
  FILE* stream = nullptr;
  bool to_standard_output = false;
  std::vector<std::string> columns;  // the sensors' names, as in the header
  bool stream_failure_reported = false;
  // Not reset once set, so the record stays ended even if the old sensors come back.
  bool stopped = false;
};

Recording& recording() {
  static Recording record;
  return record;
}

// A reader of standard output that went away loses the rows, as it would any output; the
// watch goes on for the window and the file it may also write.
void append(Recording& record, const std::string& line) {
  if (!record.stream) return record.file.append(line);
  // Flushed after each line so that a reader on a pipe gets every row at once, and so that a
  // failed write shows here rather than later.
  if ((std::fputs(line.c_str(), record.stream) < 0 || std::fflush(record.stream) != 0) &&
      !record.stream_failure_reported) {
    record.stream_failure_reported = true;
    std::fputs("error: cannot write the record to standard output\n", stderr);
  }
}

}  // namespace

bool start_recording(const HeatstripOptions& options, FILE* standard_output) {
  return start_recording(options.record_path, discover_sensors(default_sysfs_root, options.sensors), standard_output);
}

bool start_recording(const std::string& path, const std::vector<SensorRecord>& sensors, FILE* standard_output) {
  Recording& record = recording();
  // Set before the test for sensors, so the console moves to standard error for "-" even when
  // there is nothing to record.
  record.to_standard_output = path == "-";
  if (sensors.empty()) return true;
  // Names are added to the columns without clearing them first, so start at most once per process.
  for (const SensorRecord& sensor : sensors) record.columns.push_back(sensor.name);
  const std::string header = record_header(record.columns);
  if (record.to_standard_output) {
    record.stream = standard_output;
    append(record, header + "\n");
    return true;
  }
  std::string error;
  if (record.file.open(path, header, record_words, error)) return true;
  std::fprintf(stderr, "error: %s\n", error.c_str());
  return false;
}

void record_sample(const MonitorState& state) {
  Recording& record = recording();
  // Covers a record that was not started, one started without sensors, one that has stopped, and a
  // state without samples.
  if ((record.file.fd < 0 && !record.stream) || record.stopped || samples_kept(state.samples) == 0) return;
  const auto same_name = [](const SensorRecord& sensor, const std::string& column) { return sensor.name == column; };
  // A row carries values by position alone, so the names must agree in number and order: columns
  // a, b against sensors b, a end the record rather than swap the values.
  if (!std::equal(state.sensors.begin(), state.sensors.end(), record.columns.begin(), record.columns.end(),
                  same_name)) {
    record.stopped = true;
    std::fprintf(stderr, "heatstrip: recording to %s stopped: the sensors are no longer its columns\n",
                 record.stream ? "standard output" : record.file.path.c_str());
    return;
  }
  // Samples are indexed from the oldest, so with 3 kept the newest is 2. The test above guarantees
  // at least one.
  const int newest = samples_kept(state.samples) - 1;
  append(record, record_row(sample_time_ms(state.samples, newest), values_read(state.samples, newest)));
}

FILE* console_stream(FILE* standard_output) { return recording().to_standard_output ? stderr : standard_output; }
