#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "app/monitor/sample_table.h"

// The lines of the record of readings (--record): a header "time" and a column per sensor,
// named as shown, then a row per sample: its wall-clock time in ISO 8601 UTC with
// milliseconds, and every sensor's reading in degrees C written exactly, empty where there
// was no reading:
//   time,x86_pkg_temp,"Core 0, die"
//   2026-03-01T12:00:05.123Z,47.5,
// The file's rules (header check, whole rows) are those of toolkit/capture/headed_file.h.

// "45", "47.5", "50.125", "-0.001": the millidegrees as the shortest decimal of degrees.
std::string exact_celsius_text(Millidegrees reading);
std::string record_header(const std::vector<std::string>& sensor_names);
// With its line ending.
std::string record_row(std::int64_t time_ms, std::span<const Millidegrees> readings);
