/*
 * Runs Google Benchmark programs and appends their medians, in microseconds, to the figures file,
 * and offers a monotonic clock and a sleep. The runner puts its default flags before the caller's,
 * then hands the library a MedianRecorder. That reporter filters the runs it is given, passes the
 * kept ones to record_figure and lets the console reporter print them.
 */
#include "bench/bench_figures.h"

#include <time.h>

#include <chrono>
#include <thread>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

double to_microseconds(double value, benchmark::TimeUnit unit) {
  switch (unit) {
    case benchmark::kNanosecond:
      return value / 1e3;
    case benchmark::kMicrosecond:
      return value;
    case benchmark::kMillisecond:
      return value * 1e3;
    case benchmark::kSecond:
      return value * 1e6;
  }
  return value;
}

class MedianRecorder : public benchmark::ConsoleReporter {
 public:
  explicit MedianRecorder(std::string prefix)
      : ConsoleReporter(OO_Tabular), prefix_(std::move(prefix)) {}

  // Only the medians are printed and recorded; a single run (no repetitions) stands for
  // its own median.
  void ReportRuns(const std::vector<Run>& runs) override {
    std::vector<Run> shown;
    for (const Run& run : runs) {
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      // Without repetitions the library computes no median aggregate, so the plain iteration run
      // is taken instead.
      const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
      // A failed run is shown so that the error is seen, but the next line keeps it out of the
      // recorded figures.
      if (run.error_occurred) shown.push_back(run);
      if (run.error_occurred || !(median || single)) continue;
      shown.push_back(run);
      std::string name = run.run_name.str();
      // The adjusted time is per iteration in the benchmark's own unit: 2.5 from a millisecond
      // benchmark is recorded as 2500.
      record_figure(prefix_ + name, to_microseconds(run.GetAdjustedRealTime(), run.time_unit),
                    "us");
      // Counters get a key of their own, such as "png.BM_EncodePng/960/680:bytes_per_second", and
      // the empty unit is written as "-".
      for (const auto& [counter, value] : run.counters) {
        record_figure(prefix_ + name + ":" + counter, value.value, "");
      }
    }
    if (!shown.empty()) ConsoleReporter::ReportRuns(shown);
  }

 private:
  std::string prefix_;
};

}  // namespace

void record_figure(const std::string& key, double value, const std::string& unit) {
  const char* path = std::getenv("HEATSTRIP_BENCH_FIGURES");
  if (!path || !*path) return;
  // Append mode lets several programs, run one after another, add to the same file.
  if (FILE* file = std::fopen(path, "a")) {
    std::fprintf(file, "%s %.6g %s\n", key.c_str(), value, unit.empty() ? "-" : unit.c_str());
    std::fclose(file);
  }
}

int run_benchmarks_recording_medians(int argc, char** argv, const std::string& prefix) {
  // Defaults first: flags given on the command line come later and win.
  std::vector<char*> args{argv[0]};
  // These are arrays because argv entries are pointers to writable char, which a string literal
  // does not convert to.
  char repetitions[] = "--benchmark_repetitions=5";
  char aggregates[] = "--benchmark_report_aggregates_only=true";
  char plain[] = "--benchmark_color=false";
  args.push_back(repetitions);
  args.push_back(aggregates);
  args.push_back(plain);
  for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
  int count = int(args.size());
  // The closing null follows argv's convention and is added after the count is taken, so it is not
  // counted.
  args.push_back(nullptr);
  // Initialize removes the flags it knows and lowers the count, so whatever remains is an unknown
  // argument and ends the program with status 2.
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 2;
  MedianRecorder reporter(prefix);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

double now_s() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

void sleep_s(double seconds) {
  if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}
