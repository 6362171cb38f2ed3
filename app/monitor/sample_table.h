#pragma once
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <vector>

// The readings of a run or a watch as the sensor files gave them. A sample is one reading
// of every sensor at one moment. The table keeps the most recent `capacity` samples in a
// ring, each with its wall-clock time: a run's capacity holds every sample it takes, a
// watch's the samples of its span. Each sensor's lowest and highest shown reading over
// every sample are kept besides, so that nothing grows with the number taken.

/* Readings */
// A sensor file holds whole millidegrees C, and 32 bits hold every temperature a sensor
// can give: a value beyond ±2,147,483 C is kept as no reading, like a read that failed.
using Millidegrees = std::int32_t;
inline constexpr Millidegrees no_reading = std::numeric_limits<Millidegrees>::min();

Millidegrees reading_of(std::optional<long> file_value);
double celsius(Millidegrees reading);
// What the window and the console show for a reading: a read that failed shows the
// sensor's first reading, the one discovery took.
double shown_celsius(Millidegrees reading, double first_reading);

/* The table */
struct ShownExtent {
  double lo = 0;
  double hi = 0;
};

struct SampleTable {
  int capacity = 0;  // samples kept
  int taken = 0;     // samples taken since the start; the newest is number `taken`
  std::vector<double> first_readings;  // one per sensor
  // By slot (sample number - 1, modulo capacity), filled as samples arrive so that a
  // watch's memory grows only until its span is full.
  std::vector<std::int64_t> times_ms;  // wall clock, milliseconds since the epoch
  std::vector<Millidegrees> readings;  // every sensor's reading of the slot's sample
  std::vector<ShownExtent> extents;    // per sensor, over every sample taken
};

// An empty table for sensors with these first readings, keeping `capacity` samples.
void start_samples(SampleTable& table, std::vector<double> first_readings, int capacity);
// readings: one per sensor, in the sensors' order.
void add_sample(SampleTable& table, std::int64_t time_ms, std::span<const Millidegrees> readings);

int sensor_count(const SampleTable& table);
// min(taken, capacity).
int samples_kept(const SampleTable& table);
// Kept samples are numbered from 0, the oldest kept, to samples_kept - 1, the newest.
std::int64_t sample_time_ms(const SampleTable& table, int kept);
std::span<const Millidegrees> sample_readings(const SampleTable& table, int kept);
// The shown readings of one sensor in the newest `count` kept samples (fewer when fewer
// are kept), oldest first.
std::vector<double> shown_history(const SampleTable& table, int sensor, int count);
