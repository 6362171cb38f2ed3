/*
 * Checks the sampler that reads temperatures from a sysfs tree, together with the rules for when a
 * device is asleep, how often one that may sleep is read, and which values cannot be temperatures.
 * The sampler tests write a small tree, call discover and take_discovery, then begin_sample and
 * take_sample for each due time, and collect with take_limits the limits read on the way. The
 * reads happen on the test's thread, so a file changed between two calls is what the next read
 * finds. An inotify watch tells whether a sleeping device's files were opened at all.
 */
#include "app/monitor/sampler.h"

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "app/sensors/device_power.h"
#include "app/sensors/plausibility.h"
#include "tests/support/sysfs_tree.h"

namespace {

/* The rules */

TEST(DevicePower, SleepsOnlyWhenItsStatusOrPowerStateSaysSo) {
  struct Case {
    const char* runtime_status;
    const char* power_state;
    bool asleep;
  };
  // Either text alone is enough: D3cold outweighs an active status, and a device still suspending
  // already counts as asleep. One that is resuming counts as awake, and so do unknown and empty
  // texts.
  const Case cases[] = {
      {"suspended", "", true},   {"suspending", "", true}, {"active", "D3cold", true}, {"", "D3hot", true},
      {"active", "D0", false},   {"resuming", "", false},  {"unsupported", "", false}, {"unknown", "unknown", false},
      {"", "", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(device_asleep(c.runtime_status, c.power_state), c.asleep) << c.runtime_status << " " << c.power_state;
  }
}

TEST(DevicePower, ASleeperIsReadNoMoreOftenThanItsAutosuspendAllows) {
  struct Case {
    double interval_s, autosuspend_delay_s, period_s;
  };
  // amdgpu's delay is 5 s, the PCI core's default 0 (suspend at once), a disk's minutes.
  const Case cases[] = {{1, 5, 10}, {1, 0, 10}, {30, 5, 30}, {1, 60, 120}};
  for (const Case& c : cases) {
    EXPECT_EQ(sleeper_period_s(c.interval_s, c.autosuspend_delay_s), c.period_s)
        << c.interval_s << " " << c.autosuspend_delay_s;
  }
}

TEST(Plausibility, WhatAnUnconnectedInputReadsIsNotATemperature) {
  struct Case {
    const char* what;
    SensorSource source;
    const char* chip;
    const char* label;
    long millidegrees;
    bool implausible;
  };
  // The value alone does not decide: 0 C is refused from the board chip's PCH input but accepted
  // from a thermal zone, and 101 C is a temperature on a PECI input while 113 C on an AUXTIN is
  // not.
  const Case cases[] = {
      {"a Z390's floating SYSTIN", SensorSource::hwmon, "nct6793", "SYSTIN", -104000, true},
      {"its CPUTIN", SensorSource::hwmon, "nct6793", "CPUTIN", -112000, true},
      {"its AUXTIN", SensorSource::hwmon, "nct6793", "AUXTIN1", 113000, true},
      {"an 8-bit register's ceiling", SensorSource::hwmon, "k10temp", "Tctl", 127000, true},
      {"its PCH inputs", SensorSource::hwmon, "nct6793", "PCH_CHIP_TEMP", 0, true},
      {"an X570's it8792", SensorSource::hwmon, "it8792", "", -55000, true},
      {"a cold zone at 0 C", SensorSource::thermal_zone, "", "acpitz", 0, false},
      {"a CPU agent on the same chip", SensorSource::hwmon, "nct6798", "PECI Agent 0", 101000, false},
      {"a hot GPU", SensorSource::hwmon, "amdgpu", "junction", 105000, false},
      {"a real board reading", SensorSource::hwmon, "nct6793", "SYSTIN", 35000, false},
      {"a freezer at -39 C", SensorSource::hwmon, "drivetemp", "", -39000, false},
  };
  for (const Case& c : cases) {
    SensorRecord sensor;
    sensor.source = c.source;
    sensor.chip_name = c.chip;
    sensor.label = c.label;
    EXPECT_EQ(implausible(sensor, c.millidegrees), c.implausible) << c.what;
  }
}

/* A sampler whose reads are made on the test's thread */

// A suspended discrete GPU beside an awake CPU sensor, as sysfs shows them.
struct SleepingGpu : ::testing::Test {
  SysfsTree tree;
  int watch_fd = -1;

  void SetUp() override {
    tree.write("class/hwmon/hwmon0/name", "k10temp\n");
    tree.write("class/hwmon/hwmon0/temp1_input", "45000\n");
    tree.write("class/hwmon/hwmon1/name", "amdgpu\n");
    tree.write("class/hwmon/hwmon1/temp1_input", "52000\n");
    // The hwmon node's own status says nothing about sleep. The one that counts is under device/,
    // which set_gpu_power writes.
    tree.write("class/hwmon/hwmon1/power/runtime_status", "unsupported\n");
    set_gpu_power("suspended", "D3cold");
    tree.write("class/hwmon/hwmon1/device/power/control", "auto\n");
    tree.write("class/hwmon/hwmon1/device/power/autosuspend_delay_ms", "5000\n");
    watch_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch_fd, 0);
    // Added after the input is written, so that the set-up's own open of the file leaves no event
    // behind.
    ASSERT_GE(inotify_add_watch(watch_fd, tree.path("class/hwmon/hwmon1/temp1_input").c_str(), IN_OPEN), 0);
  }
  void TearDown() override { close(watch_fd); }

  // Writes both files, because either one left at its sleeping value would keep the GPU asleep.
  void set_gpu_power(const char* status, const char* state) {
    tree.write("class/hwmon/hwmon1/device/power/runtime_status", std::string(status) + "\n");
    tree.write("class/hwmon/hwmon1/device/power_state", std::string(state) + "\n");
  }
  // Whether anything opened the GPU's input since the last look.
  bool input_opened() {
    char events[4096];
    // The descriptor does not block, so with nothing queued the read fails at once and gives -1. A
    // read that succeeds takes the events off the queue, so the next call starts afresh.
    return read(watch_fd, events, sizeof events) > 0;
  }
};

std::vector<ReadingState> states_of(const std::vector<Reading>& readings) {
  std::vector<ReadingState> states;
  for (const Reading& reading : readings) states.push_back(reading.state);
  return states;
}

TEST_F(SleepingGpu, IsListedAsleepWithDistinctAndNeverOpenedUntilItWakes) {
  Sampler sampler;
  // distinct keeps the sleeping GPU in the list; the default choice drops it, and there would be
  // no second sensor to follow.
  sampler.discover(tree.root(), SensorChoice{.distinct = true});
  std::optional<Sampler::Found> found = sampler.take_discovery(1);
  ASSERT_TRUE(found);
  ASSERT_EQ(found->discovery.sensors.size(), 2u);
  EXPECT_EQ(states_of(found->first), (std::vector<ReadingState>{ReadingState::ok, ReadingState::asleep}));
  // The 10 s are twice the 5000 ms delay in the tree. The notice comes at discovery, although the
  // GPU is asleep then.
  EXPECT_EQ(sampler.take_notices(), (std::vector<std::string>{"amdgpu (hwmon1) may sleep when idle: read every 10 s, "
                                                              "so that it can"}));
  // Twelve readings run past the 10 s period, so at least one falls where the slower pace would
  // allow a read. The power state has to hold the sampler back there too.
  for (int due = 1; due <= 12; ++due) {
    sampler.begin_sample(due);
    const std::vector<Reading> sample = sampler.take_sample(found->discovery.sensors);
    EXPECT_EQ(sample[1].state, ReadingState::asleep) << due;
  }
  EXPECT_FALSE(input_opened());

  // Woken by its own user: read at the next reading, not at its slower pace.
  set_gpu_power("active", "D0");
  sampler.begin_sample(13);
  const std::vector<Reading> woken = sampler.take_sample(found->discovery.sensors);
  EXPECT_EQ(woken[1].state, ReadingState::ok);
  EXPECT_EQ(woken[1].value, 52000);
  EXPECT_TRUE(input_opened());
}

// Its limit files are the device's too: not read while it sleeps, read once it wakes.
TEST_F(SleepingGpu, ItsLimitsAreReadOnlyOnceItWakes) {
  tree.write("class/hwmon/hwmon1/temp1_crit", "100000\n");
  // The crit file joins the same watch, so input_opened now answers for both files. It is written
  // before it is watched, for the same reason as the input.
  ASSERT_GE(inotify_add_watch(watch_fd, tree.path("class/hwmon/hwmon1/temp1_crit").c_str(), IN_OPEN), 0);
  Sampler sampler;
  sampler.discover(tree.root(), SensorChoice{.distinct = true});
  std::optional<Sampler::Found> found = sampler.take_discovery(1);
  ASSERT_TRUE(found);
  std::vector<size_t> limits_of;
  // This also empties what discovery read, so that a later take_limits shows only limits read
  // since.
  for (const Sampler::LimitsRead& read : sampler.take_limits()) limits_of.push_back(read.sensor);
  EXPECT_EQ(limits_of, std::vector<size_t>{0}) << "the CPU's, read at discovery";
  for (int due = 1; due <= 3; ++due) {
    sampler.begin_sample(due);
    sampler.take_sample(found->discovery.sensors);
    EXPECT_TRUE(sampler.take_limits().empty()) << due;
  }
  EXPECT_FALSE(input_opened());

  set_gpu_power("active", "D0");
  // The fourth reading is far from the ten-minute turn at which limits are read again, so it is
  // the waking that brings this read.
  sampler.begin_sample(4);
  sampler.take_sample(found->discovery.sensors);
  const std::vector<Sampler::LimitsRead> woken = sampler.take_limits();
  ASSERT_EQ(woken.size(), 1u);
  EXPECT_EQ(woken[0].sensor, 1u);
  EXPECT_EQ(woken[0].limits[LimitKind::crit]->celsius, 100);
  // take_sample was given these sensor records and has put the limit into the GPU's own, in
  // millidegrees, while the limits handed out are in degrees.
  EXPECT_EQ(found->discovery.sensors[1].own_limit_millic, 100000);
}

TEST_F(SleepingGpu, IsLeftOutOfTheDefaultModeAndNeverOpened) {
  Sampler sampler;
  sampler.discover(tree.root(), SensorChoice{});
  std::optional<Sampler::Found> found = sampler.take_discovery(1);
  ASSERT_TRUE(found);
  ASSERT_EQ(found->discovery.sensors.size(), 1u);
  EXPECT_EQ(found->discovery.sensors[0].path, tree.path("class/hwmon/hwmon0/temp1_input"));
  EXPECT_FALSE(input_opened());
}

// A file that held a number once and then nothing, garbage, or went away: unavailable,
// with the number read before kept as it was.
TEST(SamplerReadings, AFailedReadIsUnavailable) {
  struct Case {
    const char* what;
    void (*spoil)(SysfsTree&);
  };
  const Case cases[] = {
      {"garbage", [](SysfsTree& t) { t.write("class/hwmon/hwmon0/temp1_input", "zz\n"); }},
      {"empty", [](SysfsTree& t) { t.write("class/hwmon/hwmon0/temp1_input", ""); }},
      {"gone", [](SysfsTree& t) { t.remove("class/hwmon/hwmon0/temp1_input"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SysfsTree tree;
    tree.write("class/hwmon/hwmon0/temp1_input", "45000\n");
    Sampler sampler;
    sampler.discover(tree.root(), SensorChoice{});
    std::optional<Sampler::Found> found = sampler.take_discovery(1);
    ASSERT_TRUE(found);
    // Spoiled only after discovery: the sensor has to be listed with a good number before its file
    // fails.
    c.spoil(tree);
    sampler.begin_sample(1);
    const std::vector<Reading> sample = sampler.take_sample(found->discovery.sensors);
    ASSERT_EQ(sample.size(), 1u);
    EXPECT_EQ(sample[0].state, ReadingState::unavailable);
  }
}

/* Limits */

// A run's limits come with its first readings and then once every ten minutes of the
// run's grid: a change to a limit file in between is not seen.
TEST(SamplerLimits, ReadAtDiscoveryThenEveryTenMinutesNeverPerReading) {
  SysfsTree tree;
  tree.write("class/hwmon/hwmon0/name", "coretemp\n");
  tree.write("class/hwmon/hwmon0/temp1_input", "50000\n");
  tree.write("class/hwmon/hwmon0/temp1_crit", "100000\n");
  Sampler sampler;
  sampler.discover(tree.root(), SensorChoice{});
  std::optional<Sampler::Found> found = sampler.take_discovery(1);
  ASSERT_TRUE(found);
  std::vector<Sampler::LimitsRead> read = sampler.take_limits();
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].limits[LimitKind::crit]->celsius, 100);

  // Changed straight after discovery, so every limit read in the loop must show 90, and the times
  // collected tell when the sampler looked again.
  tree.write("class/hwmon/hwmon0/temp1_crit", "90000\n");
  std::vector<int> read_at;
  // Due 1 reads no limits, since discovery has just done so. The next reads come 600 s apart, at
  // 601 and 1201, and 1300 ends the loop before a third at 1801.
  for (int due = 1; due <= 1300; ++due) {
    sampler.begin_sample(due);
    sampler.take_sample(found->discovery.sensors);
    for (const Sampler::LimitsRead& again : sampler.take_limits()) {
      read_at.push_back(due);
      EXPECT_EQ(again.limits[LimitKind::crit]->celsius, 90);
    }
  }
  EXPECT_EQ(read_at, (std::vector<int>{601, 1201}));
}

// A limit of the sensor's own above its reading makes a Super I/O input rated for that
// heat: 105 C is then a temperature, not what a floating input reads.
TEST(SamplerLimits, AnOwnLimitAboveTheReadingLiftsTheBoardChipsCeiling) {
  struct Case {
    const char* what;
    const char* crit;  // nullptr: no crit file
    ReadingState state;
  };
  // The input reads 105 C each time. Only the crit of 110 lies above that; 100 and 0 do not, so
  // they leave the verdict as it is without a file.
  const Case cases[] = {
      {"without a crit", nullptr, ReadingState::implausible},
      {"with a crit of 110", "110000\n", ReadingState::ok},
      {"with a crit below the reading", "100000\n", ReadingState::implausible},
      {"with a bogus crit", "0\n", ReadingState::implausible},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SysfsTree tree;
    tree.write("class/hwmon/hwmon0/name", "nct6798\n");
    tree.write("class/hwmon/hwmon0/temp1_input", "105000\n");
    tree.write("class/hwmon/hwmon0/temp1_label", "AUXTIN0\n");
    if (c.crit) tree.write("class/hwmon/hwmon0/temp1_crit", c.crit);
    Sampler sampler;
    sampler.discover(tree.root(), SensorChoice{.distinct = true});
    std::optional<Sampler::Found> found = sampler.take_discovery(1);
    ASSERT_TRUE(found);
    ASSERT_EQ(found->first.size(), 1u);
    // The limit has to count for the first readings as well, or the sensor would start as
    // implausible and turn ok one sample later.
    EXPECT_EQ(found->first[0].state, c.state) << "at discovery";
    sampler.begin_sample(1);
    EXPECT_EQ(sampler.take_sample(found->discovery.sensors)[0].state, c.state) << "in a sample";
  }
}

}  // namespace
