/*
 * Stores samples in a ring of flat arrays and reads them back by age. start_samples fixes the
 * capacity and the number of sensors; add_sample then writes one slot and updates the running
 * extents, which go on covering samples the ring has since overwritten. Readers number the kept
 * samples from the oldest, and slot_of turns that number into a slot, so the lookups and histories
 * share one rule for where a sample lies. The shown, gapped and state histories differ only in how
 * they convert a reading.
 */
#include "app/monitor/sample_table.h"

#include <algorithm>
#include <cassert>

namespace {

// The states run from 0 to 4, so the top bit of the byte is free to say that the reading was
// carried.
constexpr std::uint8_t carried_flag = 0x80;

std::uint8_t packed(const Reading& reading) {
  return std::uint8_t(std::uint8_t(reading.state) | (reading.carried ? carried_flag : 0));
}

size_t slot_of(const SampleTable& table, int kept) {
  assert(kept >= 0 && kept < samples_kept(table));
  // With capacity 3 and 5 samples taken, the oldest kept is sample 2 counted from 0, so kept 0, 1
  // and 2 lie in slots 2, 0 and 1.
  const int oldest = table.taken - samples_kept(table);
  return size_t((oldest + kept) % table.capacity);
}

// f(reading) for each of the sensor's newest `count` kept readings, oldest first.
template <typename Value, typename Convert>
std::vector<Value> history_of(const SampleTable& table, int sensor, int count, Convert convert) {
  const int kept = samples_kept(table);
  // Asking for 10 when 4 are kept gives 4, and a negative count gives an empty history.
  const int shown = std::clamp(count, 0, kept);
  std::vector<Value> history;
  history.reserve(size_t(shown));
  for (int k = kept - shown; k < kept; ++k) history.push_back(convert(reading_at(table, k, sensor)));
  return history;
}

}  // namespace

Millidegrees reading_of(std::optional<long> file_value) {
  // The lowest 32-bit value is no_reading itself, so a file that holds exactly that number also
  // counts as no reading. The checks come before the cast, which would otherwise change a number
  // that does not fit.
  if (!file_value || *file_value <= long(no_reading) ||
      *file_value > long(std::numeric_limits<Millidegrees>::max())) {
    return no_reading;
  }
  return Millidegrees(*file_value);
}

double celsius(Millidegrees reading) { return double(reading) / 1000.0; }

double shown_celsius(Millidegrees reading, double first_reading) {
  return reading == no_reading ? first_reading : celsius(reading);
}

const char* state_name(ReadingState state) {
  switch (state) {
    case ReadingState::ok:
      return "ok";
    case ReadingState::implausible:
      return "implausible";
    case ReadingState::unavailable:
      return "unavailable";
    case ReadingState::stalled:
      return "stalled";
    case ReadingState::asleep:
      return "asleep";
  }
  return "unavailable";
}

void start_samples(SampleTable& table, std::vector<double> first_readings, int capacity) {
  assert(capacity >= 1 && "a table keeps at least one sample");
  table.capacity = capacity;
  table.taken = 0;
  table.times_ms.clear();
  table.readings.clear();
  table.states.clear();
  table.extents.assign(first_readings.size(), ShownExtent{});
  table.read_extents.assign(first_readings.size(), ReadExtent{});
  // Moved only after the extents above have taken their size from it.
  table.first_readings = std::move(first_readings);
  // Reserved, not filled: untouched pages of a long span cost nothing until it fills.
  table.times_ms.reserve(size_t(capacity));
  table.readings.reserve(size_t(capacity) * table.first_readings.size());
  table.states.reserve(size_t(capacity) * table.first_readings.size());
}

void add_sample(SampleTable& table, std::int64_t time_ms, std::span<const Reading> readings) {
  const size_t sensors = table.first_readings.size();
  assert(readings.size() == sensors && "a sample holds a reading of every sensor");
  const size_t slot = size_t(table.taken % table.capacity);
  // True only while the ring is filling, when the next slot is just past the end. Once times_ms
  // holds capacity entries, the slot is always an existing one and the oldest sample is
  // overwritten.
  if (slot == table.times_ms.size()) {
    table.times_ms.push_back(time_ms);
    for (const Reading& reading : readings) {
      table.readings.push_back(has_value(reading.state) ? reading.value : no_reading);
      table.states.push_back(packed(reading));
    }
  } else {
    table.times_ms[slot] = time_ms;
    for (size_t i = 0; i < sensors; ++i) {
      // A slot's cells lie together, one per sensor: with 4 sensors, sensor 1 of slot 2 is cell 9.
      // Values of states without one are dropped here, so the readers can go by no_reading alone.
      table.readings[slot * sensors + i] = has_value(readings[i].state) ? readings[i].value : no_reading;
      table.states[slot * sensors + i] = packed(readings[i]);
    }
  }
  for (size_t i = 0; i < sensors; ++i) {
    const Millidegrees value = has_value(readings[i].state) ? readings[i].value : no_reading;
    // A sample without a value counts as the first reading, so the shown extent matches what
    // shown_history gives.
    const double shown = shown_celsius(value, table.first_readings[i]);
    ShownExtent& extent = table.extents[i];
    // The first sample replaces the initial zeros, which would otherwise hold lo at 0 for a sensor
    // that stays above it.
    if (table.taken == 0) extent = {shown, shown};
    extent.lo = std::min(extent.lo, shown);
    extent.hi = std::max(extent.hi, shown);
    // Implausible readings stop here: they widen the shown extent but not the extent of real
    // temperatures. A carried ok reading passes.
    if (readings[i].state != ReadingState::ok || readings[i].value == no_reading) continue;
    ReadExtent& read = table.read_extents[i];
    // The first ok reading sets both ends, and it may come many samples after the start.
    if (!read.any) read = {readings[i].value, readings[i].value, true};
    read.lo = std::min(read.lo, readings[i].value);
    read.hi = std::max(read.hi, readings[i].value);
  }
  ++table.taken;
}

void add_sample(SampleTable& table, std::int64_t time_ms, std::span<const Millidegrees> readings) {
  std::vector<Reading> states;
  states.reserve(readings.size());
  for (Millidegrees value : readings) {
    states.push_back({value, value == no_reading ? ReadingState::unavailable : ReadingState::ok});
  }
  add_sample(table, time_ms, states);
}

int sensor_count(const SampleTable& table) { return int(table.first_readings.size()); }

int samples_kept(const SampleTable& table) { return std::min(table.taken, table.capacity); }

std::int64_t sample_time_ms(const SampleTable& table, int kept) { return table.times_ms[slot_of(table, kept)]; }

Reading reading_at(const SampleTable& table, int kept, int sensor) {
  const size_t cell = slot_of(table, kept) * table.first_readings.size() + size_t(sensor);
  const std::uint8_t packed_state = table.states[cell];
  // The flag is masked off before the cast, since the byte with it set is no ReadingState.
  return {table.readings[cell], ReadingState(packed_state & ~carried_flag), (packed_state & carried_flag) != 0};
}

std::span<const Millidegrees> sample_readings(const SampleTable& table, int kept) {
  const size_t sensors = table.first_readings.size();
  // This is a view of the table's own storage, so once the ring is full a later add_sample can
  // change what it shows.
  return std::span<const Millidegrees>(table.readings).subspan(slot_of(table, kept) * sensors, sensors);
}

std::vector<Millidegrees> values_read(const SampleTable& table, int kept) {
  std::vector<Millidegrees> values;
  for (int i = 0; i < sensor_count(table); ++i) {
    const Reading reading = reading_at(table, kept, i);
    // Unlike sample_readings, a carried value becomes no_reading here, because it was not read in
    // this sample.
    values.push_back(read_a_value(reading) ? reading.value : no_reading);
  }
  return values;
}

std::vector<double> shown_history(const SampleTable& table, int sensor, int count) {
  const double first = table.first_readings[size_t(sensor)];
  return history_of<double>(table, sensor, count, [first](const Reading& r) { return shown_celsius(r.value, first); });
}

std::vector<double> gapped_history(const SampleTable& table, int sensor, int count) {
  return history_of<double>(table, sensor, count, [](const Reading& r) {
    // The test is on the value, not the state, so implausible readings appear here as numbers;
    // charted_celsius makes them gaps.
    return r.value == no_reading ? std::numeric_limits<double>::quiet_NaN() : celsius(r.value);
  });
}

double charted_celsius(const Reading& reading) {
  const std::optional<double> ok = ok_celsius(reading);
  return ok ? *ok : std::numeric_limits<double>::quiet_NaN();
}

std::optional<double> ok_celsius(const Reading& reading) {
  // Whether the reading was carried is not asked, so one held over still counts; advance_levels
  // leaves those out itself.
  if (reading.state != ReadingState::ok || reading.value == no_reading) return std::nullopt;
  return celsius(reading.value);
}

std::vector<ReadingState> state_history(const SampleTable& table, int sensor, int count) {
  return history_of<ReadingState>(table, sensor, count, [](const Reading& r) { return r.state; });
}
