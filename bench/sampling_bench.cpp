// The monitor's data source on fixture trees: one take_sample of 32 and of 256 sensors, and a
// discovery that has 200 candidate files to look at.
#include <benchmark/benchmark.h>

#include <optional>
#include <string>
#include <vector>

#include "app/monitor/monitor_state.h"
#include "app/monitor/sampling.h"
#include "app/sensors/sensor_discovery.h"
#include "bench/bench_figures.h"
#include "tests/support/sysfs_tree.h"

namespace {

// One reading of `count` sensors through the sampler, its reads made on this thread: the
// work a reader thread does, and the owner's taking in of it. More than the design's 32
// is a --distinct run.
void take_samples(benchmark::State& state, int count) {
  SysfsTree tree;
  add_sensors(tree, {.hwmon_inputs = count});
  MonitorState monitor;
  monitor.sensor_choice.distinct = count > max_sensors;
  monitor.sampler.discover(tree.root(), monitor.sensor_choice);
  std::optional<Sampler::Found> found = monitor.sampler.take_discovery(1);
  if (!found || found->discovery.sensors.size() != size_t(count)) {
    return state.SkipWithError("the fixture tree was not found");
  }
  monitor.sensors = std::move(found->discovery.sensors);
  std::vector<double> first_readings;
  for (const SensorRecord& sensor : monitor.sensors) first_readings.push_back(sensor.first_reading);
  start_samples(monitor.samples, first_readings, max_samples);
  double due = 0;
  for (auto _ : state) {
    // A run holds at most 64 readings; start a new one when it is full.
    if (monitor.samples.taken == max_samples) {
      state.PauseTiming();
      start_samples(monitor.samples, first_readings, max_samples);
      state.ResumeTiming();
    }
    monitor.sampler.begin_sample(due += 1);
    take_sample(monitor);
  }
}

void BM_TakeSample32(benchmark::State& state) { take_samples(state, max_sensors); }
BENCHMARK(BM_TakeSample32)->Unit(benchmark::kMicrosecond);

void BM_TakeSample256(benchmark::State& state) { take_samples(state, max_distinct_sensors); }
BENCHMARK(BM_TakeSample256)->Unit(benchmark::kMicrosecond);

// 200 candidates: 168 thermal zones that hold no number (each read and skipped), then
// 32 readable hardware-monitor inputs that fill the table.
void discover_200_candidates(benchmark::State& state, const SensorChoice& choice) {
  SysfsTree tree;
  add_sensors(tree, {.thermal_zones = 168, .hwmon_inputs = 32, .unreadable_zones = 168});
  for (auto _ : state) {
    if (discover_sensors(tree.root(), choice).size() != size_t(max_sensors)) {
      return state.SkipWithError("discovery found the wrong number of sensors");
    }
  }
}

void BM_Discovery200Candidates(benchmark::State& state) { discover_200_candidates(state, SensorChoice{}); }
BENCHMARK(BM_Discovery200Candidates)->Unit(benchmark::kMicrosecond);

// The same with --distinct: every name and label is read, the devices resolved and the
// names made unique before the first reading.
void BM_Discovery200CandidatesDistinct(benchmark::State& state) {
  SensorChoice choice;
  choice.distinct = true;
  discover_200_candidates(state, choice);
}
BENCHMARK(BM_Discovery200CandidatesDistinct)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return run_benchmarks_recording_medians(argc, argv, "sampling."); }
