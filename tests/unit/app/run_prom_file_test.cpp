#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "app/cli/run_prom_file.h"
#include "tests/support/scratch_dir.h"

namespace {

// Where the file may go is known before the first reading: a start that could never
// write it is refused rather than failing every reading after.
TEST(PromFileDirectory, RefusedUnlessTheDirectoryTakesNewFiles) {
  ScratchDir scratch;
  write_whole_file(scratch.file("plain"), "");
  ASSERT_EQ(mkdir(scratch.file("locked").c_str(), 0555), 0);
  struct Case {
    std::string path;
    std::optional<std::string> error;
  };
  const Case cases[] = {
      {scratch.file("heatstrip.prom"), std::nullopt},
      {scratch.file("missing/heatstrip.prom"), "cannot use --prom-file " + scratch.file("missing/heatstrip.prom") +
                                                   ": directory " + scratch.file("missing") +
                                                   ": No such file or directory"},
      {scratch.file("plain/heatstrip.prom"),
       "cannot use --prom-file " + scratch.file("plain/heatstrip.prom") + ": " + scratch.file("plain") +
           " is not a directory"},
      {"/heatstrip.prom", access("/", W_OK) == 0 ? std::nullopt
                                                  : std::optional<std::string>("cannot use --prom-file /heatstrip.prom: "
                                                                               "cannot write in /: Permission denied")},
  };
  for (const Case& c : cases) EXPECT_EQ(prom_file_directory_error(c.path), c.error) << c.path;
  // Root writes in any directory whatever its mode says; the end-to-end tests refuse one
  // on a read-only mount.
  if (geteuid() != 0) {
    const std::string locked = scratch.file("locked/heatstrip.prom");
    EXPECT_EQ(prom_file_directory_error(locked),
              "cannot use --prom-file " + locked + ": cannot write in " + scratch.file("locked") +
                  ": Permission denied");
  }
  chmod(scratch.file("locked").c_str(), 0755);
}

}  // namespace
