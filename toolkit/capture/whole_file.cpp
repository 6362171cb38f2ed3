#include "toolkit/capture/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <mutex>
#include <optional>

#include "toolkit/capture/write_all.h"

namespace {

// Held by each write from its new file's creation to its rename or removal.
std::mutex writes_under_way;

// The kernel's own limit for the links of one path.
constexpr int max_link_hops = 40;

// The name at the end of path's chain of symbolic links: path itself when it is no link.
// A relative target is read from the directory holding its link. None, with errno, when
// a link cannot be read or the chain does not end.
std::optional<std::string> final_target(std::string path) {
  for (int hop = 0; hop < max_link_hops; ++hop) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    char target[PATH_MAX];
    ssize_t length = readlink(path.c_str(), target, sizeof target);
    if (length < 0) return std::nullopt;
    if (std::size_t(length) == sizeof target) {
      errno = ENAMETOOLONG;
      return std::nullopt;
    }
    std::string next(target, std::size_t(length));
    if (!next.starts_with('/')) next = path.substr(0, path.rfind('/') + 1) + next;
    path = next;
  }
  errno = ELOOP;
  return std::nullopt;
}

bool writes_in_place(const struct stat& info) {
  return S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode) || S_ISFIFO(info.st_mode);
}

// Renaming over a file needs only the directory's permission; the file's own is kept.
bool may_replace(const std::string& path, const struct stat& info) {
  return !S_ISREG(info.st_mode) || faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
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

bool write_in_place(const std::string& path, const std::function<bool(int fd)>& write) {
  // Non-blocking open: a FIFO nobody reads fails instead of hanging the capture.
  int fd = open(path.c_str(), O_WRONLY | O_TRUNC | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return finish(fd, write(fd));
}

int create_exclusively(const std::string& path) {
  constexpr int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  int fd = open(path.c_str(), flags, 0666);
  // Left by an earlier run that was killed while writing, under a recycled process id.
  if (fd < 0 && errno == EEXIST && unlink(path.c_str()) == 0) fd = open(path.c_str(), flags, 0666);
  return fd;
}

}  // namespace

void hold_whole_file_writes() { writes_under_way.lock(); }

std::string temporary_path_beside(const std::string& path, int process_id) {
  return path + "." + std::to_string(process_id) + ".tmp";
}

bool write_file_atomically(const std::string& path, std::span<const std::uint8_t> bytes) {
  return write_file_atomically(path, [bytes](int fd) { return write_all(fd, bytes.data(), bytes.size()); });
}

bool write_file_atomically(const std::string& path, const std::function<bool(int fd)>& write) {
  // Asked through the links: /dev/stdout reaches its pipe or terminal by way of /proc,
  // whose links name no file.
  struct stat info;
  if (stat(path.c_str(), &info) == 0 && writes_in_place(info)) return write_in_place(path, write);
  std::optional<std::string> target = final_target(path);
  if (!target) return false;
  if (lstat(target->c_str(), &info) == 0 && !may_replace(*target, info)) return false;
  const std::string temporary = temporary_path_beside(*target, int(getpid()));
  std::lock_guard<std::mutex> writing(writes_under_way);
  int fd = create_exclusively(temporary);
  if (fd < 0) return false;
  bool written = write(fd) && fsync(fd) == 0;
  if (finish(fd, written) && rename(temporary.c_str(), target->c_str()) == 0) return true;
  int error = errno;
  unlink(temporary.c_str());
  errno = error;
  return false;
}
