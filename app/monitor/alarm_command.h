#pragma once
#include <sys/types.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

// --on-alarm COMMAND: runs COMMAND with /bin/sh -c on every alarm and fall back. The event
// travels in the environment only, never in the command's text: sensor names come from
// sysfs, and a name like "$(rm -rf ~)" must stay a name.

struct AlarmCommandEvent {
  std::string sensor;  // HEATSTRIP_SENSOR
  std::string level;   // HEATSTRIP_LEVEL: high, crit, normal
  double celsius = 0;  // HEATSTRIP_CELSIUS
  double limit = 0;    // HEATSTRIP_LIMIT, degrees C
};

// Starts the commands and reaps them, never waiting: a command that runs for minutes
// holds up nothing. One runs per sensor at a time; an event of a sensor whose command
// still runs waits for it, and a newer event of that sensor replaces a waiting one, so the
// last thing the command hears is the sensor's latest level.
class AlarmCommandRunner {
 public:
  using Say = std::function<void(const std::string&)>;
  // `say` hears the one line about a command that could not be started (standard error
  // unless given); `shell` is there for tests.
  explicit AlarmCommandRunner(std::string command, Say say = {}, std::string shell = "/bin/sh");
  AlarmCommandRunner(const AlarmCommandRunner&) = delete;
  AlarmCommandRunner& operator=(const AlarmCommandRunner&) = delete;

  void notify(const AlarmCommandEvent& event);
  // Reaps the commands that ended and starts the events waiting for them; call it on
  // every reading.
  void reap();
  // How many commands run now.
  int running() const { return int(running_.size()); }
  int waiting() const { return int(waiting_.size()); }

 private:
  void start(const AlarmCommandEvent& event);

  std::string command_;
  Say say_;
  std::string shell_;
  bool failure_said_ = false;
  std::map<std::string, pid_t> running_;                 // by sensor
  std::map<std::string, AlarmCommandEvent> waiting_;     // by sensor
};

// The environment a command runs with: this process's own without any HEATSTRIP_
// variable, then the event's four (each as "NAME=value").
std::vector<std::string> alarm_environment(const AlarmCommandEvent& event, char** inherited);
