#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/scratch_dir.h"
#include "toolkit/capture/whole_file.h"

namespace {

const std::vector<std::uint8_t> bytes = {'n', 'e', 'w', '\n'};
const std::string earlier = "earlier, longer";

// Every name below the directory, relative to it, sorted; links are not followed.
std::vector<std::string> names_below(const std::string& directory, const std::string& prefix = "") {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    std::string name = prefix + entry.path().filename().string();
    names.push_back(name);
    if (std::filesystem::is_directory(entry.symlink_status())) {
      std::vector<std::string> inner = names_below(entry.path().string(), name + "/");
      names.insert(names.end(), inner.begin(), inner.end());
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool is_link(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

std::string read_to_end(int fd) {
  std::string text;
  char buffer[256];
  for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;)
    text.append(buffer, std::size_t(got));
  return text;
}

// What the directory holds before, which name is written, and what must hold afterwards.
struct Case {
  const char* name;
  void (*prepare)(const ScratchDir& dir);
  const char* target;
  std::vector<std::string> names_after;
  const char* file_with_the_bytes;  // read afterwards; nullptr: none
  int error = 0;                    // errno of a failed write; 0: written
};

void make_link(const std::string& target, const std::string& link) {
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0) << link;
}

void nothing(const ScratchDir&) {}
void earlier_file(const ScratchDir& dir) { write_whole_file(dir.file("shot.png"), earlier); }
void a_directory(const ScratchDir& dir) { std::filesystem::create_directory(dir.file("shot.png")); }
void link_to_a_file(const ScratchDir& dir) {
  write_whole_file(dir.file("real.png"), earlier);
  make_link("real.png", dir.file("link.png"));
}
void absolute_link_into_another_directory(const ScratchDir& dir) {
  std::filesystem::create_directory(dir.file("other"));
  write_whole_file(dir.file("other/real.png"), earlier);
  make_link(dir.file("other/real.png"), dir.file("link.png"));
}
// Each relative target is read from the directory of its own link.
void chain_of_relative_links(const ScratchDir& dir) {
  std::filesystem::create_directory(dir.file("other"));
  write_whole_file(dir.file("real.png"), earlier);
  make_link("other/middle.png", dir.file("link.png"));
  make_link("../real.png", dir.file("other/middle.png"));
}
void dangling_link(const ScratchDir& dir) {
  std::filesystem::create_directory(dir.file("other"));
  make_link("other/new.png", dir.file("link.png"));
}
void dangling_link_into_a_missing_directory(const ScratchDir& dir) {
  make_link("missing/new.png", dir.file("link.png"));
}
void link_loop(const ScratchDir& dir) {
  make_link("b.png", dir.file("a.png"));
  make_link("a.png", dir.file("b.png"));
}
void link_to_a_device(const ScratchDir& dir) { make_link("/dev/null", dir.file("link.png")); }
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
      {"directory that does not exist", nothing, "missing/shot.png", {}, nullptr, ENOENT},
      {"a directory", a_directory, "shot.png", {"shot.png"}, nullptr, EISDIR},
      // The link stays a link; the file it leads to is replaced, from beside it.
      {"writes through a symbolic link", link_to_a_file, "link.png", {"link.png", "real.png"},
       "real.png"},
      {"absolute link into another directory", absolute_link_into_another_directory,
       "link.png", {"link.png", "other", "other/real.png"}, "other/real.png"},
      {"chain of relative links", chain_of_relative_links, "link.png",
       {"link.png", "other", "other/middle.png", "real.png"}, "real.png"},
      {"dangling link creates its target", dangling_link, "link.png",
       {"link.png", "other", "other/new.png"}, "other/new.png"},
      {"dangling link into a missing directory", dangling_link_into_a_missing_directory,
       "link.png", {"link.png"}, nullptr, ENOENT},
      {"links in a loop", link_loop, "a.png", {"a.png", "b.png"}, nullptr, ELOOP},
      {"link to a device is written in place", link_to_a_device, "link.png", {"link.png"},
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    c.prepare(dir);
    bool was_link = is_link(dir.file(c.target));
    // A reader of the earlier file keeps all of it: the file is replaced, not rewritten.
    int reader =
        c.file_with_the_bytes ? open(dir.file(c.file_with_the_bytes).c_str(), O_RDONLY) : -1;
    errno = 0;
    bool written = write_file_atomically(dir.file(c.target), bytes);
    int error = errno;
    EXPECT_EQ(written, c.error == 0);
    if (!written) {
      EXPECT_EQ(error, c.error) << std::strerror(error);
    }
    EXPECT_EQ(names_below(dir.path()), c.names_after);
    if (c.file_with_the_bytes) {
      EXPECT_EQ(read_whole_file(dir.file(c.file_with_the_bytes)), "new\n");
    }
    if (reader >= 0) {
      EXPECT_EQ(read_to_end(reader), earlier);
      close(reader);
    }
    EXPECT_EQ(is_link(dir.file(c.target)), was_link);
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
  EXPECT_EQ(names_below(dir.path()), std::vector<std::string>{"shot.png"});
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
