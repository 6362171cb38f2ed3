#pragma once
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <vector>

// The readings of a run or a watch as the sensor files gave them. A sample is one reading
// of every sensor at one moment. The table keeps the most recent `capacity` samples in a
// ring, each with its wall-clock time: a run's capacity holds every sample it takes, a
// watch's the samples of its span. Each sensor's lowest and highest reading over every
// sample are kept besides, so that nothing grows with the number taken.

/* Readings */
// A sensor file holds whole millidegrees C, and 32 bits hold every temperature a sensor
// can give: a value beyond ±2,147,483 C is kept as no reading, like a read that failed.
using Millidegrees = std::int32_t;
inline constexpr Millidegrees no_reading = std::numeric_limits<Millidegrees>::min();

Millidegrees reading_of(std::optional<long> file_value);
double celsius(Millidegrees reading);
// What the default mode's window and console show for a reading: one that did not happen
// shows the sensor's first reading, the one discovery took.
double shown_celsius(Millidegrees reading, double first_reading);

// What became of a sensor's reading in a sample.
enum class ReadingState : std::uint8_t {
  ok,
  implausible,  // read, but not a temperature: what an unconnected input reads
  unavailable,  // the read failed, or the file held no number
  stalled,      // its chip was still busy with an earlier read when this one fell due
  asleep,       // its device was suspended, so the input was not opened
};
// "ok", "implausible", "unavailable", "stalled", "asleep".
const char* state_name(ReadingState state);
// ok and implausible readings have a value.
inline bool has_value(ReadingState state) { return state == ReadingState::ok || state == ReadingState::implausible; }

struct Reading {
  Millidegrees value = no_reading;  // with ok and implausible
  ReadingState state = ReadingState::unavailable;
  // Not read for this sample (its chip is read at a slower pace, or its read had not come
  // back in time): the sensor's last reading held over, shown as it was and recorded as no
  // reading.
  bool carried = false;
};
// A reading that took place in this sample and gave a value: what JSON and the record
// give as a number.
inline bool read_a_value(const Reading& reading) {
  return !reading.carried && has_value(reading.state) && reading.value != no_reading;
}
// A real temperature, read now or held over: what the hottest and alarms go by
// (sensor_level.h's advance_level takes it); empty for every other reading.
std::optional<double> ok_celsius(const Reading& reading);

/* The table */
struct ShownExtent {
  double lo = 0;
  double hi = 0;
};

// Of the ok readings, the real temperatures; none before the first.
struct ReadExtent {
  Millidegrees lo = 0;
  Millidegrees hi = 0;
  bool any = false;
};

struct SampleTable {
  int capacity = 0;  // samples kept
  int taken = 0;     // samples taken since the start; the newest is number `taken`
  std::vector<double> first_readings;  // one per sensor
  // By slot (sample number - 1, modulo capacity), filled as samples arrive so that a
  // watch's memory grows only until its span is full.
  std::vector<std::int64_t> times_ms;  // wall clock, milliseconds since the epoch
  std::vector<Millidegrees> readings;  // every sensor's reading of the slot's sample
  std::vector<std::uint8_t> states;    // and its state, with carried_flag
  std::vector<ShownExtent> extents;    // per sensor, over every sample taken, as shown
  std::vector<ReadExtent> read_extents;  // per sensor, over every sample taken
};

// An empty table for sensors with these first readings, keeping `capacity` samples.
void start_samples(SampleTable& table, std::vector<double> first_readings, int capacity);
// readings: one per sensor, in the sensors' order.
void add_sample(SampleTable& table, std::int64_t time_ms, std::span<const Reading> readings);
// Readings as a file gives them: a value is ok, no_reading unavailable.
void add_sample(SampleTable& table, std::int64_t time_ms, std::span<const Millidegrees> readings);

int sensor_count(const SampleTable& table);
// min(taken, capacity).
int samples_kept(const SampleTable& table);
// Kept samples are numbered from 0, the oldest kept, to samples_kept - 1, the newest.
std::int64_t sample_time_ms(const SampleTable& table, int kept);
Reading reading_at(const SampleTable& table, int kept, int sensor);
// Every sensor's value in a kept sample, carried ones included.
std::span<const Millidegrees> sample_readings(const SampleTable& table, int kept);
// The values that were read in a kept sample, no_reading for every other.
std::vector<Millidegrees> values_read(const SampleTable& table, int kept);

/* One sensor's history, oldest first, in the newest `count` kept samples (fewer when
   fewer are kept) */
// As the default mode shows them: a reading without a value is the first reading.
std::vector<double> shown_history(const SampleTable& table, int sensor, int count);
// As --distinct lists them: a reading without a value is NaN, a gap.
std::vector<double> gapped_history(const SampleTable& table, int sensor, int count);
// A reading as --distinct charts it: an ok reading's value, every other NaN, a gap, so that
// an unconnected input's reading never sets the automatic y range.
double charted_celsius(const Reading& reading);
std::vector<ReadingState> state_history(const SampleTable& table, int sensor, int count);
