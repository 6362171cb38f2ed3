#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/logged_values.h"

namespace {

using Values = std::vector<std::string>;

const std::string fixtures = HEATSTRIP_SOURCE_DIR "/tests/fixtures/logged/";
const std::string shared_fixtures = HEATSTRIP_SOURCE_DIR "/../shared/fixtures/sysfs/";

TEST(LoggedValues, ReadFromOurFixtureTrees) {
  struct Case {
    const char* tree;
    Values expected;
  };
  const std::vector<Case> cases = {
      {"three-zones-battery", {"52000", "87"}},
      {"spare-battery", {"", "64"}},
      {"odd-files", {"47000", "-3"}},
      {"all-negative", {"", ""}},
      {"no-such-tree", {"", ""}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(read_logged_values(fixtures + c.tree), c.expected) << c.tree;
}

TEST(LoggedValues, ReadFromCapturedMachines) {
  if (!std::filesystem::is_directory(shared_fixtures))
    GTEST_SKIP() << "no captured sysfs trees at " << shared_fixtures;
  struct Case {
    const char* tree;
    Values expected;
  };
  const std::vector<Case> cases = {
      {"node_exporter", {"12376", "81"}},
      // This ThinkPad's battery has energy files but no capacity.
      {"udev-thinkpad-2011", {"47000", ""}},
      {"telegraf-temp", {"", ""}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(read_logged_values(shared_fixtures + c.tree), c.expected) << c.tree;
}

// A sensor file that would block a reader, as an offline sensor can, must not hold up the
// worker: a FIFO without a writer blocks an ordinary open for ever.
TEST(LoggedValues, AFileThatWouldBlockIsSkipped) {
  std::string pattern = (std::filesystem::temp_directory_path() / "heatstrip-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  std::filesystem::path root = pattern;
  std::filesystem::create_directories(root / "class/thermal/thermal_zone0");
  std::filesystem::create_directories(root / "class/thermal/thermal_zone1");
  std::filesystem::create_directories(root / "class/power_supply/BAT0");
  std::filesystem::create_directories(root / "class/power_supply/BAT1");
  ASSERT_EQ(mkfifo((root / "class/thermal/thermal_zone0/temp").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo((root / "class/power_supply/BAT0/capacity").c_str(), 0600), 0);
  std::ofstream(root / "class/thermal/thermal_zone1/temp") << "45000\n";
  std::ofstream(root / "class/power_supply/BAT1/capacity") << "70\n";

  // Read on a thread of its own so that a hang fails the test instead of stalling it.
  auto result = std::make_shared<std::promise<Values>>();
  std::future<Values> values = result->get_future();
  std::thread([result, root] { result->set_value(read_logged_values(root.string())); }).detach();
  ASSERT_EQ(values.wait_for(std::chrono::seconds(10)), std::future_status::ready)
      << "reading blocked on a FIFO";
  EXPECT_EQ(values.get(), (Values{"45000", "70"}));
  std::filesystem::remove_all(root);
}

}  // namespace
