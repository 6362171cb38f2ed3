#pragma once
#include <string>

// The figures `make bench` summarises: every bench program appends "key value unit" lines
// to the file named by HEATSTRIP_BENCH_FIGURES (nothing is written when it is unset).

/* Time */
// Monotonic seconds, for deadlines and intervals.
double now_s();
void sleep_s(double seconds);

/* Recording */
void record_figure(const std::string& key, double value, const std::string& unit);

/* Google Benchmark programs */
// Runs the registered benchmarks (5 repetitions, aggregates only, unless the command line
// says otherwise), prints them as usual and records each median's real time per iteration
// in microseconds under "<prefix><benchmark name>". Returns the exit status.
int run_benchmarks_recording_medians(int argc, char** argv, const std::string& prefix);
