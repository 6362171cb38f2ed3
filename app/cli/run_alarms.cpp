/*
 * Keeps one alarm command runner for the process and hands it the level events of each reading.
 */
#include "app/cli/run_alarms.h"

#include <memory>

#include "app/monitor/alarm_command.h"
#include "app/monitor/monitor_state.h"

namespace {

// Null until a non-empty command is started, which is how tell_alarm_command knows there is
// nothing to do.
std::unique_ptr<AlarmCommandRunner>& alarm_runner() {
  static std::unique_ptr<AlarmCommandRunner> runner;
  return runner;
}

}  // namespace

void start_alarm_command(const std::string& command) {
  if (!command.empty()) alarm_runner() = std::make_unique<AlarmCommandRunner>(command);
}

void tell_alarm_command(const MonitorState& state, const std::vector<SensorLevelEvent>& events) {
  AlarmCommandRunner* runner = alarm_runner().get();
  if (!runner) return;
  // Stands before the loop so that a reading without events still reaps.
  runner->reap();
  for (const SensorLevelEvent& sensor_event : events) {
    const LevelEvent& event = sensor_event.event;
    // The event carries an index into state.sensors, so both arguments must come from the same
    // discovery.
    runner->notify({state.sensors[sensor_event.sensor].name, std::string(level_name(event.level)), event.celsius,
                    event.limit});
  }
}
