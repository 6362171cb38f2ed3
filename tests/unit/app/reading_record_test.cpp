/*
 * Checks the CSV lines of a recording: exact decimal text for a reading, the quoted header, and
 * rows of a UTC time followed by one field per sensor.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/monitor/reading_record.h"
#include "toolkit/capture/headed_file.h"

namespace {

TEST(RecordLines, ValuesAreTheFilesMillidegreesWrittenExactly) {
  // For -500 the whole part is 0, which has no sign of its own, so the minus must be written
  // separately. Trailing zeros go: 100010 gives 100.01.
  const std::vector<std::pair<Millidegrees, std::string>> cases = {
      {45000, "45"},   {47500, "47.5"},       {50125, "50.125"},       {38850, "38.85"}, {0, "0"},
      {1, "0.001"},    {-1, "-0.001"},        {-500, "-0.5"},          {-273150, "-273.15"},
      {100010, "100.01"}, {2147483647, "2147483.647"}, {-2147483647, "-2147483.647"}, {no_reading, ""},
  };
  for (const auto& [reading, text] : cases) EXPECT_EQ(exact_celsius_text(reading), text) << reading;
}

TEST(RecordLines, HeaderNamesTheSensorsAsShownQuotedWhereNeeded) {
  EXPECT_EQ(record_header({}), "time");
  // Spaces need no quotes; a comma, quote or line break does, and an inner quote is doubled.
  EXPECT_EQ(record_header({"x86_pkg_temp", "Package id 0", "Core 0, die", "say \"hi\"", "two\nlines", "hwmon"}),
            "time,x86_pkg_temp,Package id 0,\"Core 0, die\",\"say \"\"hi\"\"\",\"two\nlines\",hwmon");
  EXPECT_EQ(csv_field(""), "");
  EXPECT_EQ(csv_field("cr\r"), "\"cr\r\"");
}

TEST(RecordLines, ARowIsTheTimeThenAReadingPerSensorEmptyWhereNoneWasTaken) {
  const Millidegrees readings[] = {54000, no_reading, 47500};
  EXPECT_EQ(record_row(1772366405123, readings), "2026-03-01T12:00:05.123Z,54,,47.5\n");
  EXPECT_EQ(record_row(1772366405000, {}), "2026-03-01T12:00:05.000Z\n");
}

}  // namespace
