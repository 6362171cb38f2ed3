/*
 * Covers the file readers that sensor discovery rests on: a parser for a leading integer, a reader
 * that gives degrees Celsius, and a reader for names. Each has one quiet way to fail, an empty
 * optional or an empty string, whether the file is missing, empty, malformed, unreadable or a
 * FIFO. The tables fix the borders between accepted and refused content, and what might block or
 * needs an ordinary user runs in a child process.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pwd.h>

#include "app/sensors/sensor_files.h"
#include "tests/support/sysfs_tree.h"

namespace {

// Leading white space and one sign are allowed, and reading stops at the first character that is
// not a digit. A number too large for long gives nothing, where strtol would return the nearest
// limit.
TEST(ParseLeadingLong, ReadsTheLeadingIntegerLikeScanf) {
  struct Case {
    const char* text;
    std::optional<long> expected;
  };
  // The smallest long is written as a subtraction because 9223372036854775808 alone does not fit
  // in a long, and the minus sign is applied only after the literal is read.
  const Case cases[] = {
      {"45000\n", 45000},
      {"  -273150\n", -273150},
      {"\t\n+7", 7},
      {"3892313987\n", 3892313987L},  // past 32 bits
      {"9223372036854775807", 9223372036854775807L},
      {"-9223372036854775808", -9223372036854775807L - 1},
      {"12abc", 12},
      {"0", 0},
      {"9223372036854775808", std::nullopt},  // overflows long
      {"99999999999999999999999\n", std::nullopt},
      {"", std::nullopt},
      {"\n", std::nullopt},
      {"abc", std::nullopt},
      {"- 5", std::nullopt},
      {"+", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_leading_long(c.text), c.expected) << "text '" << c.text << "'";
}

TEST(ReadSensorFile, GivesDegreesOrNothing) {
  SysfsTree tree;
  struct Case {
    const char* content;
    std::optional<double> expected;
  };
  const Case cases[] = {
      {"45000\n", 45.0},
      {"-273150\n", -273.15},
      {"65261850\n", 65261.85},
      {"38500", 38.5},
      {"", std::nullopt},
      {"\n", std::nullopt},
      {"garbage\n", std::nullopt},
      {"99999999999999999999\n", std::nullopt},
      // Longer than any value: the digits may go on past what one read holds.
      {"0000000000000000000000000000000000000000000000000000000000000000000000000001", std::nullopt},
  };
  for (const Case& c : cases) {
    tree.write("temp", c.content);
    EXPECT_EQ(read_sensor_celsius(tree.path("temp")), c.expected) << "content '" << c.content << "'";
  }
  // On Linux a directory can be opened for reading and only the read itself fails, so this takes
  // another path than the missing file does.
  tree.make_directory("directory");
  EXPECT_EQ(read_sensor_celsius(tree.path("directory")), std::nullopt);
  EXPECT_EQ(read_sensor_celsius(tree.path("missing")), std::nullopt);
}

TEST(ReadNameFile, KeepsTheFirstLineAsItIs) {
  SysfsTree tree;
  struct Case {
    std::string content;
    std::string expected;
  };
  // The length passed with "ab\0cd\n" is needed, since a plain literal would end at the zero byte.
  // For the cut, 94 letters and a two-byte character make 96 bytes, so the whole character goes
  // and 94 remain; 93 letters and the same character make exactly 95 and stay.
  const Case cases[] = {
      {"acpitz\n", "acpitz"},
      {"cpu-thermal", "cpu-thermal"},
      {"Package id 0\n", "Package id 0"},
      {"nvme\r \n", "nvme\r "},
      {"two\nlines\n", "two"},
      {"name\n\n", "name"},
      {std::string("ab\0cd\n", 6), "ab"},
      {"\xff\xfe odd\n", "\xff\xfe odd"},
      {std::string(120, 'L') + "\n", std::string(95, 'L')},
      // Cut at 95 bytes, but never inside a character.
      {std::string(94, 'L') + "\xc3\xa9\n", std::string(94, 'L')},
      {std::string(93, 'L') + "\xc3\xa9xyz\n", std::string(93, 'L') + "\xc3\xa9"},
      {std::string(95, 'L') + "\n", std::string(95, 'L')},
      {"", ""},
      {"\n", ""},
  };
  for (const Case& c : cases) {
    tree.write("type", c.content);
    EXPECT_EQ(read_name_file(tree.path("type")), c.expected) << "content '" << c.content << "'";
  }
  EXPECT_EQ(read_name_file(tree.path("missing")), "");
}

// A FIFO opened for reading blocks until a writer comes, and a read from one with a
// writer but no data blocks until data comes; neither may stall the program.
TEST(ReadSensorFile, FifoFailsAtOnceWithOrWithoutAWriter) {
  SysfsTree tree;
  tree.make_fifo("temp");
  const auto read_fifo = [&] {
    // Both readers must fail for status 0, so the value reader and the name reader are each tried
    // on the FIFO.
    const bool failed = !read_sensor_celsius(tree.path("temp")) && read_name_file(tree.path("temp")).empty();
    return failed ? 0 : 1;
  };
  EXPECT_EQ(exit_status_in_child(read_fifo, std::chrono::seconds(5)), 0) << "without a writer";

  // Opening a FIFO for reading and writing succeeds on Linux without waiting for another process.
  // The descriptor stays open while the child runs, so the reader meets a writer that sends
  // nothing instead of an end of file.
  const int writer = open(tree.path("temp").c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(writer, 0);
  EXPECT_EQ(exit_status_in_child(read_fifo, std::chrono::seconds(5)), 0) << "with a writer and no data";
  close(writer);
}

TEST(ReadSensorFile, UnreadableFileFails) {
  SysfsTree tree;
  tree.write("temp", "45000\n");
  chmod(tree.path("temp").c_str(), 0);
  const passwd* nobody = getpwnam("nobody");
  if (geteuid() == 0 && !nobody) GTEST_SKIP() << "running as root and there is no user 'nobody' to drop to";
  const auto read_as_user = [&] {
    // Root reads any file whatever its mode; drop to an ordinary user first.
    if (geteuid() == 0 && setresuid(nobody->pw_uid, nobody->pw_uid, nobody->pw_uid) != 0) return 2;
    // Getting any value at all is the failure here, so it maps to status 1; status 2 above means
    // that the user could not be switched.
    return read_sensor_celsius(tree.path("temp")) ? 1 : 0;
  };
  EXPECT_EQ(exit_status_in_child(read_as_user, std::chrono::seconds(5)), 0);
}

}  // namespace
