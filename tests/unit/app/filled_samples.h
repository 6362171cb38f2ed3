#pragma once
#include <cmath>
#include <vector>

#include "app/monitor/monitor_state.h"

// Fills the state's sample table with these readings (degrees C, one row per sensor, every
// row as long), a sample a column, a second apart from a fixed moment; `capacity` samples
// kept (0: as many as the rows hold, at least one).
inline void fill_samples(MonitorState& state, const std::vector<std::vector<double>>& rows, int capacity = 0) {
  const size_t taken = rows.empty() ? 0 : rows.front().size();
  std::vector<double> first;
  for (const std::vector<double>& row : rows) first.push_back(row.empty() ? 0 : row.front());
  start_samples(state.samples, first, capacity > 0 ? capacity : std::max<int>(int(taken), 1));
  for (size_t k = 0; k < taken; ++k) {
    std::vector<Millidegrees> sample;
    for (const std::vector<double>& row : rows) sample.push_back(Millidegrees(std::lround(row[k] * 1000)));
    add_sample(state.samples, 1772366400000 + std::int64_t(k) * 1000, sample);
  }
}
