#include "toolkit/capture/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "toolkit/capture/write_all.h"

namespace {

bool writes_in_place(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode);
}

// Closes fd in every case; false with errno when a write or the close failed. close can
// be where a full disk or a network file system reports the failure.
bool finish(int fd, bool written) {
  int error = written ? 0 : errno;
  if (close(fd) != 0 && written) {
    written = false;
    error = errno;
  }
  errno = error;
  return written;
}

bool write_in_place(const std::string& path, std::span<const std::uint8_t> bytes) {
  // Non-blocking open: a FIFO nobody reads fails instead of hanging the capture.
  int fd = open(path.c_str(), O_WRONLY | O_TRUNC | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return finish(fd, write_all(fd, bytes.data(), bytes.size()));
}

int create_exclusively(const std::string& path) {
  constexpr int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  int fd = open(path.c_str(), flags, 0666);
  // Left by an earlier run that was killed while writing, under a recycled process id.
  if (fd < 0 && errno == EEXIST && unlink(path.c_str()) == 0) fd = open(path.c_str(), flags, 0666);
  return fd;
}

}  // namespace

std::string temporary_path_beside(const std::string& path, int process_id) {
  return path + "." + std::to_string(process_id) + ".tmp";
}

bool write_file_atomically(const std::string& path, std::span<const std::uint8_t> bytes) {
  if (writes_in_place(path)) return write_in_place(path, bytes);
  const std::string temporary = temporary_path_beside(path, int(getpid()));
  int fd = create_exclusively(temporary);
  if (fd < 0) return false;
  bool written = write_all(fd, bytes.data(), bytes.size()) && fsync(fd) == 0;
  if (finish(fd, written) && rename(temporary.c_str(), path.c_str()) == 0) return true;
  int error = errno;
  unlink(temporary.c_str());
  errno = error;
  return false;
}
