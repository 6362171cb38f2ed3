#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/cli/run_recording.h"
#include "app/monitor/monitor_state.h"
#include "tests/support/scratch_dir.h"
#include "tests/unit/app/filled_samples.h"

namespace {

std::vector<SensorRecord> sensors_named(const std::vector<std::string>& names) {
  std::vector<SensorRecord> sensors(names.size());
  for (size_t i = 0; i < names.size(); ++i) sensors[i].name = names[i];
  return sensors;
}

// The record is the process's one; this is the only test that opens it. Its columns are
// those of the start: a later discovery of other sensors stops it, said once.
TEST(Recording, RowsOfTheStartsSensorsUntilADiscoveryFindsOthers) {
  ScratchDir dir;
  const std::string path = dir.file("heat.csv");
  ASSERT_TRUE(start_recording(path, sensors_named({"cpu", "Core 0, die"}), stdout));
  EXPECT_EQ(console_stream(stdout), stdout);

  MonitorState state;
  state.sensors = sensors_named({"cpu", "Core 0, die"});
  fill_samples(state, {{40, 41.5}, {50, 50.125}});
  record_sample(state);
  state.sensors = sensors_named({"cpu", "nvme"});
  testing::internal::CaptureStderr();
  record_sample(state);
  record_sample(state);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "heatstrip: recording to " + path + " stopped: the sensors are no longer its columns\n");
  EXPECT_EQ(read_whole_file(path), "time,cpu,\"Core 0, die\"\n2026-03-01T12:00:01.000Z,41.5,50.125\n");
}

}  // namespace
