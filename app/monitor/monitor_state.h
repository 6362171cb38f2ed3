#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/monitor/run_levels.h"
#include "app/monitor/run_plan.h"
#include "app/monitor/sample_table.h"
#include "app/monitor/sampler.h"
#include "app/monitor/temperature_units.h"
#include "app/monitor/zone_report.h"
#include "app/sensors/sensor_discovery.h"
#include "toolkit/capture/utc_time.h"
#include "toolkit/widgets/rolling_series.h"

// The watch's chart: per sensor, a line of the shown readings of the span, an index of the
// sample table that answers the chart's ranges without a look at every reading. It follows
// the table when the chart is asked for, one append per sensor and reading taken since; a
// watch without a window never makes it.
struct ChartLines {
  std::vector<RollingSeries> lines;  // one per sensor
  int followed = 0;                  // the table's samples taken when it last followed them
  int first_index = 0;               // the index, from 0, of the sample at each line's point number 0
};

struct MonitorState {
  RunPlan plan;  // of the run under way or the last one, or of the example data shown
  // The sensors of the last discovery in the order shown: the run's slot table.
  std::vector<SensorRecord> sensors;
  int sensors_hidden = 0;  // how many of the sensors found --hide left out
  // The readings of sensors, one per sensor in each sample taken.
  SampleTable samples;
  // Reads the sensors: on reader threads in the program, on the calling thread when a
  // test builds the state without readers.
  Sampler sampler;
  // The sampler is finding the sensors; the run goes live once their first readings are in.
  bool discovering = false;
  bool live = false;
  double next_due = 0;  // monotonic seconds
  // Presses of Sample now that came while the run before them was still taking what it
  // takes at once; each starts in turn (press_sample_now).
  struct PendingRun {
    RunPlan plan;
    std::string sysfs_root;
  };
  std::deque<PendingRun> pending_runs;
  // Sensors past the run's slots are said once in the program's life, not at every run.
  bool said_not_held = false;
  // The sampler's latest notice, which the window's status line ends with.
  std::string notice;
  std::string summary;  // empty: no report yet
  // The example data stands in for the run's zones until the next run starts.
  bool showing_example = false;
  // What the command line asked of discovery; set once at start.
  SensorChoice sensor_choice;
  // The user's own limits (--limit) and the unit shown (--fahrenheit); set once at start.
  std::vector<LimitOverride> limit_overrides;
  TemperatureUnit unit = TemperatureUnit::celsius;
  // Each sensor's limits and level, from discovery on.
  RunLevels levels;
  // When each sample was taken: milliseconds since the epoch.
  std::function<std::int64_t()> wall_clock = wall_clock_ms;
  // Brought up to date by watch_chart, whose content points into it; emptied when a run
  // or watch starts.
  mutable ChartLines chart_lines;
};

/* The zones shown, with the readings they view */
// Views into readings held here and into the state's names, valid while both last.
class ShownZones {
 public:
  ShownZones() = default;
  explicit ShownZones(std::vector<ZoneView> views) : views_(std::move(views)) {}
  // A copy's views would still point into the original's readings.
  ShownZones(const ShownZones&) = delete;
  ShownZones& operator=(const ShownZones&) = delete;
  ShownZones(ShownZones&&) = default;
  ShownZones& operator=(ShownZones&&) = default;
  // A zone whose readings (and their states, with --distinct) this holds; both are moved in.
  // The zone returned is valid until the next add.
  ZoneView& add(std::string_view name, std::vector<double> readings, std::optional<WatchFigures> whole = std::nullopt,
                std::vector<ReadingState> states = {});

  const ZoneView& operator[](size_t i) const { return views_[i]; }
  size_t size() const { return views_.size(); }
  bool empty() const { return views_.empty(); }
  auto begin() const { return views_.begin(); }
  auto end() const { return views_.end(); }
  operator std::span<const ZoneView>() const { return views_; }

 private:
  std::vector<std::vector<double>> owned_;
  std::vector<std::vector<ReadingState>> owned_states_;
  std::vector<ZoneView> views_;
};

// How many of a watch's most recent readings its table and list show as history: a table
// of default names then fits an 80-column terminal.
inline constexpr int watch_history_readings = 32;

// The run's sensors with their shown readings so far; in a watch the most recent
// watch_history_readings of them, with the figures of the whole watch. With --distinct
// a reading without a value is NaN and every reading has its state.
ShownZones run_zones(const MonitorState& state);
// What the window, the status line and the summary show: the run's zones, or the
// synthetic zones with plan.samples readings while example data is shown.
ShownZones shown_zones(const MonitorState& state);
// The watch's chart: every sensor's shown readings of the last span, with a wall-clock
// label per reading. The one place a watch's chart is made. Its lines are those of
// state.chart_lines, and its labels read the state's table when asked: both valid until
// the state takes its next sample.
ChartContent watch_chart(const MonitorState& state);

/* The process-wide instance */
MonitorState& monitor_state();
