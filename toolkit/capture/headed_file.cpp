#include "toolkit/capture/headed_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "toolkit/capture/parent_directories.h"
#include "toolkit/capture/write_all.h"

namespace {

// One write per line, so lines never interleave. A line that only partly reached the file
// is cut off again: the next line would otherwise be glued to its remains. 0, or the errno
// of the failure.
int write_line(int fd, const std::string& line) {
  struct stat before;
  bool size_known = fstat(fd, &before) == 0 && S_ISREG(before.st_mode);
  if (write_all(fd, line.data(), line.size())) return 0;
  int error = errno;
  if (size_known && ftruncate(fd, before.st_size) != 0) {
    // Nothing more can be done; the caller reports the write's failure.
  }
  return error;
}

void report_write_failure(HeadedFile& file, int error) {
  if (file.write_failure_reported) return;
  file.write_failure_reported = true;
  std::fprintf(stderr, "error: cannot write %s %s: %s\n", file.what.c_str(), file.path.c_str(),
               std::strerror(error));
}

// What the path names before the file is touched.
struct ExistingFile {
  bool exists = false;
  bool regular = false;
  bool directory = false;
  off_t size = 0;
};

ExistingFile look_at(const std::string& path) {
  ExistingFile file;
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return file;
  file.exists = true;
  file.regular = S_ISREG(info.st_mode);
  file.directory = S_ISDIR(info.st_mode);
  file.size = info.st_size;
  return file;
}

struct FirstLine {
  int read_error = 0;     // errno when the file could not be opened or read
  bool present = false;   // the file holds at least one byte
  bool complete = false;  // the whole line fit the buffer
  bool file_ends_with_newline = false;
  std::string text;  // without its line ending; zero bytes kept
};

// Reads up to `capacity` bytes from the start; -1 with errno on failure.
ssize_t read_start(int fd, char* buffer, std::size_t capacity) {
  std::size_t got = 0;
  while (got < capacity) {
    ssize_t n = read(fd, buffer + got, capacity - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    got += std::size_t(n);
  }
  return ssize_t(got);
}

// A first line that does not fit the buffer is never the header, and a zero byte must
// not end the comparison early: either would let a foreign file pass for one of ours.
// Opened non-blocking, so that a path that turned into a FIFO since it was looked at
// cannot hang the start.
FirstLine read_first_line(const std::string& path) {
  FirstLine line;
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    line.read_error = errno;
    return line;
  }
  char buffer[4096];
  struct stat info;
  ssize_t got = -1;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    errno = EINVAL;
  } else {
    got = read_start(fd, buffer, sizeof buffer);
  }
  if (got < 0) {
    line.read_error = errno;
  } else if (got > 0) {
    char last = 0;
    line.file_ends_with_newline =
        info.st_size > 0 && pread(fd, &last, 1, info.st_size - 1) == 1 && last == '\n';
  }
  close(fd);
  if (got <= 0) return line;
  line.present = true;
  std::string_view bytes(buffer, std::size_t(got));
  std::size_t newline = bytes.find('\n');
  line.complete = newline != std::string_view::npos || std::size_t(got) < sizeof buffer;
  line.text = bytes.substr(0, std::min(newline, sizeof buffer - 1));
  while (!line.text.empty() && (line.text.back() == '\r' || line.text.back() == '\n'))
    line.text.pop_back();
  return line;
}

// Opens the file for appending: created when absent (and then it is this start's own
// file), never through anything but a regular file. -1 on failure, with errno, or with
// not_regular set when the path turned into something else since it was looked at.
int open_for_appending(const std::string& path, bool& created, bool& not_regular) {
  constexpr int flags = O_WRONLY | O_APPEND | O_NONBLOCK | O_CLOEXEC;
  created = false;
  not_regular = false;
  int fd = ::open(path.c_str(), flags | O_CREAT | O_EXCL, 0666);
  if (fd >= 0) {
    created = true;
  } else if (errno == EEXIST) {
    fd = ::open(path.c_str(), flags);
  }
  if (fd < 0) return -1;
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    not_regular = true;
    return -1;
  }
  return fd;
}

// Waits for the file's advisory lock. A file system without locks leaves the start
// unguarded rather than refused.
void lock_file(int fd) {
  while (flock(fd, LOCK_EX) != 0 && errno == EINTR) {
  }
}

bool still_named_by(const std::string& path, int fd) {
  struct stat named, opened;
  return stat(path.c_str(), &named) == 0 && fstat(fd, &opened) == 0 &&
         named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
}

// open_for_appending, with the file's lock held on return. Starts of several runs at the
// same moment on a new file each get a descriptor of the same file (one of them created
// it); the lock lets them look at it one after the other, so the header is written once.
// A file removed while this start waited (the start that created it could not write the
// header) is not written into: the path is opened again, a few times at most, in case a
// file system numbers its files unsteadily.
int open_locked_for_appending(const std::string& path, bool& created, bool& not_regular) {
  constexpr int attempts = 5;
  for (int attempt = 1;; ++attempt) {
    int fd = open_for_appending(path, created, not_regular);
    if (fd < 0) return -1;
    lock_file(fd);
    if (attempt == attempts || still_named_by(path, fd)) return fd;
    close(fd);
  }
}

off_t size_of(int fd) {
  struct stat info;
  return fstat(fd, &info) == 0 ? info.st_size : 0;
}

// The line as the error message shows it: a zero byte would end the printed text, and
// a foreign file's first line may be thousands of bytes long (/dev/full gives 4095 zero
// bytes), so only its start is quoted.
std::string shown(const std::string& line) {
  constexpr std::size_t quoted_bytes = 80;
  std::string text;
  for (std::size_t i = 0; i < line.size() && i < quoted_bytes; ++i) {
    text += line[i] == '\0' ? std::string("\\0") : std::string(1, line[i]);
  }
  if (line.size() > quoted_bytes) text += "...";
  return text;
}

// Reads the first line of a file that holds something; false with error when it cannot
// be read or is not exactly `expected`.
bool check_header(const std::string& path, const std::string& expected, const HeadedFileWords& words,
                  FirstLine& line, std::string& error) {
  line = read_first_line(path);
  if (line.read_error != 0) {
    error = "cannot read " + words.what + " " + path + ": " + std::strerror(line.read_error);
    return false;
  }
  if (line.present && (!line.complete || line.text != expected)) {
    error = words.other_header(path, shown(line.text), expected);
    return false;
  }
  return true;
}

std::string not_regular_message(const HeadedFileWords& words, const std::string& path) {
  return words.what + " " + path + " is not a regular file";
}

}  // namespace

HeadedFile::~HeadedFile() { close(); }

bool HeadedFile::open(const std::string& file_path, const std::string& header, const HeadedFileWords& words,
                      std::string& error) {
  path = file_path;
  what = words.what;
  if (int failure = make_parent_directories(path)) {
    error = "cannot open " + what + " " + path + ": " + std::strerror(failure);
    return false;
  }

  // Reading a pipe, a FIFO or a device for the header would block until someone writes
  // to it. A directory is left to the open below, which names the reason.
  ExistingFile existing = look_at(path);
  if (existing.exists && !existing.regular && !existing.directory) {
    error = not_regular_message(words, path);
    return false;
  }

  // A file with content is checked before it is opened for writing, so that a foreign one
  // is refused as foreign even where it could not be written. One whose content cannot be
  // read might be one of ours, and a second header in its middle would spoil it.
  FirstLine first_line;
  if (existing.regular && existing.size > 0 && !check_header(path, header, words, first_line, error))
    return false;

  bool created = false;
  bool not_regular = false;
  int opened = open_locked_for_appending(path, created, not_regular);
  if (opened < 0) {
    error = not_regular ? not_regular_message(words, path)
                        : "cannot open " + what + " " + path + ": " + std::strerror(errno);
    return false;
  }
  // What the file holds now, under the lock, decides the start: another start may have
  // created it, or written its header, since it was looked at. An empty file gets the
  // header like a new one.
  first_line = {};
  if (size_of(opened) > 0 && !check_header(path, header, words, first_line, error)) {
    ::close(opened);
    return false;
  }
  // A header typed without a line ending, or a line cut short, gets one: the next line
  // would be glued to it.
  std::string start;
  if (!first_line.present) {
    start = header + "\n";
  } else if (!first_line.file_ends_with_newline) {
    start = "\n";
  }
  // Lines under a missing header would make the next start refuse the file: a file whose
  // start cannot be written whole is not opened, and what this start created goes again;
  // removed before the lock is released, so a start waiting for it opens the path anew.
  if (int failure = start.empty() ? 0 : write_line(opened, start)) {
    if (created) unlink(path.c_str());
    ::close(opened);
    error = "cannot write " + what + " " + path + ": " + std::strerror(failure);
    return false;
  }
  // Lines need no lock: each is one write at the end of the file.
  flock(opened, LOCK_UN);
  fd = opened;
  return true;
}

void HeadedFile::append(const std::string& line) {
  if (fd < 0) return;
  if (int failure = write_line(fd, line)) report_write_failure(*this, failure);
}

void HeadedFile::close() {
  if (fd < 0) return;
  if (::close(fd) != 0) report_write_failure(*this, errno);
  fd = -1;
}

std::string csv_field(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}
