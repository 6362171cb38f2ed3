#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/scratch_dir.h"
#include "toolkit/capture/whole_file.h"

namespace {

const std::vector<std::uint8_t> bytes = {'n', 'e', 'w', '\n'};

std::vector<std::string> names_in(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// What the directory holds before, which name is written, and what must hold afterwards.
struct Case {
  const char* name;
  void (*prepare)(const ScratchDir& dir);
  const char* target;
  std::vector<std::string> names_after;
  const char* file_with_the_bytes;  // read afterwards; nullptr: none
};

void nothing(const ScratchDir&) {}
void earlier_file(const ScratchDir& dir) { write_whole_file(dir.file("shot.png"), "earlier, longer"); }
void link_to_a_file(const ScratchDir& dir) {
  write_whole_file(dir.file("real.png"), "earlier");
  symlink("real.png", dir.file("link.png").c_str());
}
// Left behind by a run killed while it wrote, under the process id this one has now.
void stale_temporary(const ScratchDir& dir) {
  write_whole_file(temporary_path_beside(dir.file("shot.png"), int(getpid())), "stale");
}

TEST(WriteFileAtomically, LeavesOnlyTheWholeFileUnderItsName) {
  const std::vector<Case> cases = {
      {"new file", nothing, "shot.png", {"shot.png"}, "shot.png"},
      {"replaces an earlier file", earlier_file, "shot.png", {"shot.png"}, "shot.png"},
      {"a stale temporary file is replaced", stale_temporary, "shot.png", {"shot.png"},
       "shot.png"},
      // Renaming over the link would replace the link itself.
      {"writes through a symbolic link", link_to_a_file, "link.png", {"link.png", "real.png"},
       "real.png"},
      {"directory that does not exist", nothing, "missing/shot.png", {}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    c.prepare(dir);
    bool written = write_file_atomically(dir.file(c.target), bytes);
    EXPECT_EQ(written, c.file_with_the_bytes != nullptr);
    EXPECT_EQ(names_in(dir.path()), c.names_after);
    if (c.file_with_the_bytes) {
      EXPECT_EQ(read_whole_file(dir.file(c.file_with_the_bytes)), "new\n");
    }
    struct stat info;
    if (c.target == std::string("link.png")) {
      ASSERT_EQ(lstat(dir.file("link.png").c_str(), &info), 0);
      EXPECT_TRUE(S_ISLNK(info.st_mode));
    }
  }
}

// A FIFO (or a device, such as /dev/stdout) is written in place: renaming over it would
// replace the node itself, and the reader would get nothing.
TEST(WriteFileAtomically, WritesAFifoInPlace) {
  ScratchDir dir;
  const std::string fifo = dir.file("shot.png");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_TRUE(write_file_atomically(fifo, bytes));
  char got[16] = {};
  EXPECT_EQ(read(reader, got, sizeof got), ssize_t(bytes.size()));
  EXPECT_EQ(std::string(got), "new\n");
  close(reader);
  struct stat info;
  ASSERT_EQ(lstat(fifo.c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"shot.png"});
}

// Nobody reads it: the write fails at once instead of waiting for a reader.
TEST(WriteFileAtomically, FailsOnAFifoWithoutAReader) {
  ScratchDir dir;
  const std::string fifo = dir.file("shot.png");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(write_file_atomically(fifo, bytes));
  EXPECT_EQ(errno, ENXIO);
}

}  // namespace
