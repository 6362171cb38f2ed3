/*
 * Builds the header and rows of the readings record as text, using whole-number arithmetic so that
 * no value is rounded.
 */
#include "app/monitor/reading_record.h"

#include <cstdlib>

#include "toolkit/capture/headed_file.h"
#include "toolkit/capture/utc_time.h"

std::string exact_celsius_text(Millidegrees reading) {
  if (reading == no_reading) return "";
  const long value = reading;
  // The sign is written by itself, since -1 / 1000 is 0 and would lose it.
  std::string text = (value < 0 ? "-" : "") + std::to_string(std::labs(value) / 1000);
  std::string fraction = std::to_string(std::labs(value) % 1000);
  // Zeros in front keep the place value: 1050 leaves "50", padded to "050" and then trimmed, which
  // gives 1.05.
  fraction.insert(0, 3 - fraction.size(), '0');
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  if (!fraction.empty()) text += "." + fraction;
  return text;
}

std::string record_header(const std::vector<std::string>& sensor_names) {
  std::string header = "time";
  for (const std::string& name : sensor_names) header += "," + csv_field(name);
  return header;
}

std::string record_row(std::int64_t time_ms, std::span<const Millidegrees> readings) {
  std::string row = utc_milliseconds_text(time_ms);
  for (Millidegrees reading : readings) row += "," + exact_celsius_text(reading);
  return row + "\n";
}
