/*
 * Runs real shell commands through AlarmCommandRunner and checks what they saw and in which order
 * they ran. The commands leave their results in files of a scratch directory, which a test reads
 * only after reap_all has collected every child. The remaining tests cover a shell that cannot be
 * started and the environment list built for a command.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "app/monitor/alarm_command.h"
#include "tests/support/scratch_dir.h"

namespace {

bool exists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

// Reaps until every command ended, or gives up after a while (a hung command fails the test).
bool reap_all(AlarmCommandRunner& runner) {
  // At most 1000 rounds of 10 ms, so about ten seconds. Calling reap repeatedly matters because a
  // waiting event can start only after its sensor's earlier command has ended.
  for (int i = 0; i < 1000 && (runner.running() > 0 || runner.waiting() > 0); ++i) {
    runner.reap();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return runner.running() == 0 && runner.waiting() == 0;
}

// Each name would create a file called pwned if the shell ever parsed it as code. The command
// first changes into the scratch directory, so such a file would land exactly where the test looks
// for it.
TEST(AlarmCommand, PassesTheEventInTheEnvironmentOnlyAndNeverRunsASensorName) {
  const ScratchDir scratch;
  const std::string hostile_names[] = {
      "$(touch pwned)", "`touch pwned`", "; touch pwned", "x' ; touch pwned; '", "x\" ; touch pwned; \"",
      "line\ntouch pwned", "&& touch pwned #", "${IFS}touch${IFS}pwned",
  };
  int n = 0;
  for (const std::string& name : hostile_names) {
    const std::string out = scratch.file("event" + std::to_string(n++));
    AlarmCommandRunner runner("cd '" + scratch.path() + "' && printf '%s|%s|%s|%s' \"$HEATSTRIP_SENSOR\" "
                              "\"$HEATSTRIP_LEVEL\" \"$HEATSTRIP_CELSIUS\" \"$HEATSTRIP_LIMIT\" > '" + out + "'");
    runner.notify({name, "crit", 101.5, 100});
    ASSERT_TRUE(reap_all(runner)) << name;
    // The name must come back byte for byte, line break included, and the numbers with three
    // decimals: 101.5 as 101.500.
    EXPECT_EQ(read_whole_file(out), name + "|crit|101.500|100.000") << name;
    EXPECT_FALSE(exists(scratch.file("pwned"))) << name;
  }
}

TEST(AlarmCommand, RunsOneCommandPerSensorAndKeepsOnlyItsLatestEvent) {
  const ScratchDir scratch;
  const std::string go = scratch.file("go"), log = scratch.file("log");
  // The command spins until the go file exists, which holds the first runs open while the later
  // events arrive. Without that they could finish early and the counts below would depend on
  // timing.
  AlarmCommandRunner runner("while [ ! -e '" + go + "' ]; do sleep 0.01; done; echo \"$HEATSTRIP_SENSOR $HEATSTRIP_LEVEL\" >> '" +
                            log + "'");
  runner.notify({"Core 0", "high", 85, 84});
  runner.notify({"Core 0", "crit", 101, 100});   // waits for the first
  runner.notify({"Core 0", "normal", 70, 84});   // replaces the waiting one
  runner.notify({"Core 1", "high", 86, 84});     // another sensor's runs at once
  EXPECT_EQ(runner.running(), 2);
  EXPECT_EQ(runner.waiting(), 1);
  // Creating the file releases both running commands, and the waiting one finds it already there.
  std::ofstream(go).put('\n');
  ASSERT_TRUE(reap_all(runner));
  std::string lines = read_whole_file(log);
  EXPECT_NE(lines.find("Core 1 high\n"), lines.npos) << lines;
  const size_t first = lines.find("Core 0 high\n"), latest = lines.find("Core 0 normal\n");
  EXPECT_NE(first, lines.npos) << lines;
  EXPECT_NE(latest, lines.npos) << lines;
  EXPECT_LT(first, latest) << lines;
  // The crit event was replaced while it waited, so no command may have run for it.
  EXPECT_EQ(lines.find("crit"), lines.npos) << lines;
}

TEST(AlarmCommand, SaysOnceThatTheCommandCannotStart) {
  std::vector<std::string> said;
  // The callback collects the runner's messages, and the last argument names a shell that does not
  // exist. Two events for different sensors both fail to start, yet one message is expected.
  AlarmCommandRunner runner("true", [&said](const std::string& line) { said.push_back(line); }, "/nonexistent/sh");
  runner.notify({"Core 0", "high", 85, 84});
  runner.notify({"Core 1", "crit", 101, 100});
  EXPECT_EQ(runner.running(), 0);
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0], "heatstrip: cannot run the --on-alarm command: /nonexistent/sh: No such file or directory");
}

TEST(AlarmCommand, ReplacesInheritedHeatstripVariables) {
  char inherited_sensor[] = "HEATSTRIP_SENSOR=stale";
  char path[] = "PATH=/usr/bin";
  // Laid out like environ, with a null pointer at the end.
  char* inherited[] = {path, inherited_sensor, nullptr};
  // PATH passes through, while the stale sensor entry must not survive beside the new one.
  EXPECT_EQ(alarm_environment({"nvme Composite", "normal", 70.25, 81.85}, inherited),
            (std::vector<std::string>{"PATH=/usr/bin", "HEATSTRIP_SENSOR=nvme Composite", "HEATSTRIP_LEVEL=normal",
                                      "HEATSTRIP_CELSIUS=70.250", "HEATSTRIP_LIMIT=81.850"}));
}

}  // namespace
