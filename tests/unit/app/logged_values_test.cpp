#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/sensors/logged_values.h"
#include "tests/support/sysfs_tree.h"

namespace {

using Values = std::vector<std::string>;

// Trees under tests/fixtures/: the project's own, then the captures of real machines.
TEST(LoggedValues, ReadFromFixtureTrees) {
  struct Case {
    const char* tree;
    Values expected;
  };
  const std::vector<Case> cases = {
      {"logged/three-zones-battery", {"52000", "87"}},
      {"logged/spare-battery", {"", "64"}},
      {"logged/odd-files", {"47000", "-3"}},
      {"logged/all-negative", {"", ""}},
      {"logged/no-such-tree", {"", ""}},
      {"sysfs/node_exporter", {"12376", "81"}},
      // This ThinkPad's battery has energy files but no capacity.
      {"sysfs/udev-thinkpad-2011", {"47000", ""}},
      {"sysfs/telegraf-temp", {"", ""}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(read_logged_values(HEATSTRIP_SOURCE_DIR "/tests/fixtures/" + std::string(c.tree)), c.expected)
        << c.tree;
}

// A sensor file that would block a reader, as an offline sensor can, must not hold up the
// worker: a FIFO without a writer blocks an ordinary open for ever.
TEST(LoggedValues, AFileThatWouldBlockIsSkipped) {
  auto tree = std::make_shared<SysfsTree>();
  tree->make_fifo("class/thermal/thermal_zone0/temp");
  tree->make_fifo("class/power_supply/BAT0/capacity");
  tree->write("class/thermal/thermal_zone1/temp", "45000\n");
  tree->write("class/power_supply/BAT1/capacity", "70\n");

  // Read on a thread of its own so that a hang fails the test instead of stalling it; the
  // thread shares the tree, which then outlives a read that never ends.
  auto result = std::make_shared<std::promise<Values>>();
  std::future<Values> values = result->get_future();
  std::thread([result, tree] { result->set_value(read_logged_values(tree->root())); }).detach();
  ASSERT_EQ(values.wait_for(std::chrono::seconds(10)), std::future_status::ready)
      << "reading blocked on a FIFO";
  EXPECT_EQ(values.get(), (Values{"45000", "70"}));
}

}  // namespace
