/*
 * Runs one shell command per event and passes the event in environment variables. notify()
 * collects ended children, then starts the command, or parks the event while the sensor's previous
 * command still runs. reap() collects children without blocking and starts what was parked, so a
 * parked event needs a later call of either to run.
 */
#include "app/monitor/alarm_command.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/monitor/printf_text.h"

extern char** environ;

namespace {

void say_on_standard_error(const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }

// What posix_spawn needs: the child starts with default signal handling and nothing
// blocked (the sampler's threads block some), reads nothing, and writes to standard
// error, so that it never mixes into a --json or --check output.
struct SpawnSetup {
  posix_spawn_file_actions_t files;
  posix_spawnattr_t attributes;

  SpawnSetup() {
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&files, STDERR_FILENO, STDOUT_FILENO);
    posix_spawnattr_init(&attributes);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    // A signal this process ignores would stay ignored across exec, so these are reset by name.
    for (int signal : {SIGINT, SIGTERM, SIGPIPE, SIGCHLD, SIGHUP}) sigaddset(&defaults, signal);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    // Without these flags posix_spawn disregards the mask and the default set stored above.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attributes);
  }
};

std::string number_text(double value) { return printf_text("%.3f", value); }

}  // namespace

std::vector<std::string> alarm_environment(const AlarmCommandEvent& event, char** inherited) {
  std::vector<std::string> environment;
  for (char** variable = inherited; variable && *variable; ++variable) {
    // Dropping inherited variables with this prefix keeps the four names below from appearing
    // twice.
    if (std::strncmp(*variable, "HEATSTRIP_", 10) != 0) environment.emplace_back(*variable);
  }
  environment.push_back("HEATSTRIP_SENSOR=" + event.sensor);
  environment.push_back("HEATSTRIP_LEVEL=" + event.level);
  environment.push_back("HEATSTRIP_CELSIUS=" + number_text(event.celsius));
  environment.push_back("HEATSTRIP_LIMIT=" + number_text(event.limit));
  return environment;
}

AlarmCommandRunner::AlarmCommandRunner(std::string command, Say say, std::string shell)
    : command_(std::move(command)), say_(say ? std::move(say) : Say(say_on_standard_error)), shell_(std::move(shell)) {}

void AlarmCommandRunner::notify(const AlarmCommandEvent& event) {
  // Comes before the lookup, so a command that has already ended does not hold this event back.
  reap();
  if (running_.count(event.sensor)) {
    waiting_[event.sensor] = event;
    return;
  }
  start(event);
}

void AlarmCommandRunner::reap() {
  for (auto it = running_.begin(); it != running_.end();) {
    int status = 0;
    // WNOHANG gives 0 while the child runs. An error other than EINTR, such as ECHILD, counts as
    // ended, or the sensor would stay blocked.
    const pid_t pid = waitpid(it->second, &status, WNOHANG);
    if (pid == 0 || (pid < 0 && errno == EINTR)) {
      ++it;
      continue;
    }
    // Copied because erase() destroys the key.
    const std::string sensor = it->first;
    it = running_.erase(it);
    if (const auto next = waiting_.find(sensor); next != waiting_.end()) {
      const AlarmCommandEvent event = next->second;
      waiting_.erase(next);
      // This may insert the same sensor into running_ during the walk: map iterators stay valid,
      // and the new key sorts before `it`.
      start(event);
    }
  }
}

void AlarmCommandRunner::start(const AlarmCommandEvent& event) {
  // envp points into these strings, so they must outlive the posix_spawn call.
  const std::vector<std::string> environment = alarm_environment(event, environ);
  std::vector<char*> envp;
  for (const std::string& variable : environment) envp.push_back(const_cast<char*>(variable.c_str()));
  envp.push_back(nullptr);
  char* argv[] = {const_cast<char*>("sh"), const_cast<char*>("-c"), command_.data(), nullptr};
  const SpawnSetup setup;
  pid_t pid = 0;
  const int error = posix_spawn(&pid, shell_.c_str(), &setup.files, &setup.attributes, argv, envp.data());
  if (error != 0) {
    // Said once per runner; the event is dropped, and later events still try to start.
    if (!failure_said_) say_("heatstrip: cannot run the --on-alarm command: " + shell_ + ": " + std::strerror(error));
    failure_said_ = true;
    return;
  }
  running_[event.sensor] = pid;
}
