/*
 * Checks the table that holds a run's readings in millidegrees: a ring of the newest samples, with
 * the lowest and highest shown value of each sensor kept beside it. start_samples comes first and
 * sets the sensors, their first readings and the capacity; add_sample then takes one reading per
 * sensor. A failed read goes in as the marker no_reading and is shown as the sensor's first
 * reading.
 */
#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <vector>

#include "app/monitor/sample_table.h"

namespace {

TEST(Readings, AFileValueIsAReadingWhenItFitsThirtyTwoBits) {
  // The marker no_reading takes the lowest 32-bit value, so the range of readings starts one above
  // it. 3892313987 must not be cut to 32 bits, which would turn it into -402653309.
  const std::vector<std::pair<std::optional<long>, Millidegrees>> cases = {
      {45000, 45000},
      {-273150, -273150},
      {0, 0},
      {2147483647L, 2147483647},
      {-2147483647L, -2147483647},
      {-2147483648L, no_reading},  // the marker itself is never a reading
      {2147483648L, no_reading},
      {3892313987L, no_reading},
      {LONG_MIN, no_reading},
      {std::nullopt, no_reading},
  };
  for (const auto& [file_value, reading] : cases) {
    EXPECT_EQ(reading_of(file_value), reading) << (file_value ? std::to_string(*file_value) : "no value");
  }
}

TEST(Readings, AFailedReadShowsTheFirstReading) {
  EXPECT_EQ(shown_celsius(47500, 40.0), 47.5);
  // -1 is a real reading just below zero, not an error code.
  EXPECT_EQ(shown_celsius(-1, 40.0), -0.001);
  EXPECT_EQ(shown_celsius(no_reading, 40.0), 40.0);
  EXPECT_EQ(celsius(50125), 50.125);
}

// Two sensors; the sample taken at second t holds t * 1000 and 100 - t * 1000 millidegrees,
// except that sensor 1 fails at the seconds in `failing`.
struct TwoSensors {
  SampleTable table;
  // The first readings, 1 and 99 degrees, only stand in for failed reads; they do not count as
  // samples taken.
  explicit TwoSensors(int capacity) { start_samples(table, {1.0, 99.0}, capacity); }
  void take(int t, bool sensor_1_fails = false) {
    const Millidegrees readings[] = {Millidegrees(t * 1000), sensor_1_fails ? no_reading : Millidegrees(-t * 1000)};
    add_sample(table, 1000 * std::int64_t(t), readings);
  }
};

TEST(SampleTable, KeepsTheNewestSamplesOfItsCapacityOldestFirst) {
  TwoSensors two(3);
  // Five samples into room for three leave seconds 3, 4 and 5, so index 0 is second 3 and index 1
  // holds 4000 and -4000.
  for (int t = 1; t <= 5; ++t) two.take(t);
  EXPECT_EQ(two.table.taken, 5);
  ASSERT_EQ(samples_kept(two.table), 3);
  EXPECT_EQ(sample_time_ms(two.table, 0), 3000);
  EXPECT_EQ(sample_time_ms(two.table, 2), 5000);
  EXPECT_EQ(std::vector<Millidegrees>(sample_readings(two.table, 1).begin(), sample_readings(two.table, 1).end()),
            (std::vector<Millidegrees>{4000, -4000}));
  EXPECT_EQ(shown_history(two.table, 0, 2), (std::vector<double>{4, 5}));
  EXPECT_EQ(shown_history(two.table, 1, 10), (std::vector<double>{-3, -4, -5})) << "no more than are kept";
  EXPECT_EQ(two.table.times_ms.size(), 3u) << "the ring does not grow past its capacity";
  // Three samples of two sensors in one flat array.
  EXPECT_EQ(two.table.readings.size(), 6u);
}

TEST(SampleTable, ExtentsCoverEverySampleTakenAsShown) {
  TwoSensors two(2);
  two.take(3);
  two.take(7, true);  // shown as sensor 1's first reading, 99
  two.take(5);
  two.take(4);
  EXPECT_EQ(shown_history(two.table, 0, 2), (std::vector<double>{5, 4}));
  EXPECT_EQ(two.table.extents[0].lo, 3) << "from a sample no longer kept";
  EXPECT_EQ(two.table.extents[0].hi, 7);
  EXPECT_EQ(two.table.extents[1].lo, -5);
  EXPECT_EQ(two.table.extents[1].hi, 99);
}

TEST(SampleTable, StartingAgainForgetsEverything) {
  TwoSensors two(4);
  two.take(1);
  start_samples(two.table, {5.0}, 2);
  EXPECT_EQ(two.table.taken, 0);
  EXPECT_EQ(samples_kept(two.table), 0);
  EXPECT_EQ(sensor_count(two.table), 1);
  EXPECT_TRUE(shown_history(two.table, 0, 3).empty());
}

}  // namespace
