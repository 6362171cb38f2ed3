#include "app/monitor/sample_table.h"

#include <algorithm>
#include <cassert>

Millidegrees reading_of(std::optional<long> file_value) {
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

void start_samples(SampleTable& table, std::vector<double> first_readings, int capacity) {
  assert(capacity >= 1 && "a table keeps at least one sample");
  table.capacity = capacity;
  table.taken = 0;
  table.times_ms.clear();
  table.readings.clear();
  table.extents.assign(first_readings.size(), ShownExtent{});
  table.first_readings = std::move(first_readings);
  // Reserved, not filled: untouched pages of a long span cost nothing until it fills.
  table.times_ms.reserve(size_t(capacity));
  table.readings.reserve(size_t(capacity) * table.first_readings.size());
}

void add_sample(SampleTable& table, std::int64_t time_ms, std::span<const Millidegrees> readings) {
  const size_t sensors = table.first_readings.size();
  assert(readings.size() == sensors && "a sample holds a reading of every sensor");
  const size_t slot = size_t(table.taken % table.capacity);
  if (slot == table.times_ms.size()) {
    table.times_ms.push_back(time_ms);
    table.readings.insert(table.readings.end(), readings.begin(), readings.end());
  } else {
    table.times_ms[slot] = time_ms;
    std::copy(readings.begin(), readings.end(), table.readings.begin() + long(slot * sensors));
  }
  for (size_t i = 0; i < sensors; ++i) {
    const double shown = shown_celsius(readings[i], table.first_readings[i]);
    ShownExtent& extent = table.extents[i];
    if (table.taken == 0) extent = {shown, shown};
    extent.lo = std::min(extent.lo, shown);
    extent.hi = std::max(extent.hi, shown);
  }
  ++table.taken;
}

int sensor_count(const SampleTable& table) { return int(table.first_readings.size()); }

int samples_kept(const SampleTable& table) { return std::min(table.taken, table.capacity); }

namespace {

size_t slot_of(const SampleTable& table, int kept) {
  assert(kept >= 0 && kept < samples_kept(table));
  const int oldest = table.taken - samples_kept(table);
  return size_t((oldest + kept) % table.capacity);
}

}  // namespace

std::int64_t sample_time_ms(const SampleTable& table, int kept) { return table.times_ms[slot_of(table, kept)]; }

std::span<const Millidegrees> sample_readings(const SampleTable& table, int kept) {
  const size_t sensors = table.first_readings.size();
  return std::span<const Millidegrees>(table.readings).subspan(slot_of(table, kept) * sensors, sensors);
}

std::vector<double> shown_history(const SampleTable& table, int sensor, int count) {
  const int kept = samples_kept(table);
  const int shown = std::clamp(count, 0, kept);
  std::vector<double> history;
  history.reserve(size_t(shown));
  for (int k = kept - shown; k < kept; ++k) {
    history.push_back(shown_celsius(sample_readings(table, k)[size_t(sensor)], table.first_readings[size_t(sensor)]));
  }
  return history;
}
