// Preloaded into the measured program (LD_PRELOAD): every read (read, pread) of the one file named by
// SLOW_READ_PATH sleeps SLOW_READ_MS milliseconds first, as a sysfs attribute whose driver
// talks to a slow embedded controller does. Every other file reads as usual.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int tracked_fds = 4096;
std::atomic<bool> slow_fd[tracked_fds];

template <typename Function>
Function next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

void note(int fd, const char* path) {
  if (fd < 0 || fd >= tracked_fds) return;
  const char* slow = std::getenv("SLOW_READ_PATH");
  slow_fd[fd] = slow && path && std::strcmp(slow, path) == 0;
}

void delay_if_slow(int fd) {
  if (fd < 0 || fd >= tracked_fds || !slow_fd[fd]) return;
  const char* ms = std::getenv("SLOW_READ_MS");
  usleep(useconds_t((ms ? std::atoi(ms) : 0) * 1000));
}

mode_t mode_of(int flags, va_list args) {
  return (flags & (O_CREAT | O_TMPFILE)) ? mode_t(va_arg(args, int)) : 0;
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  mode_t mode = mode_of(flags, args);
  va_end(args);
  int fd = next<int (*)(const char*, int, ...)>("open")(path, flags, mode);
  note(fd, path);
  return fd;
}

int open64(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  mode_t mode = mode_of(flags, args);
  va_end(args);
  int fd = next<int (*)(const char*, int, ...)>("open64")(path, flags, mode);
  note(fd, path);
  return fd;
}

ssize_t read(int fd, void* buffer, size_t size) {
  delay_if_slow(fd);
  return next<ssize_t (*)(int, void*, size_t)>("read")(fd, buffer, size);
}

// A descriptor kept open is read again from its start.
ssize_t pread(int fd, void* buffer, size_t size, off_t offset) {
  delay_if_slow(fd);
  return next<ssize_t (*)(int, void*, size_t, off_t)>("pread")(fd, buffer, size, offset);
}

ssize_t pread64(int fd, void* buffer, size_t size, off64_t offset) {
  delay_if_slow(fd);
  return next<ssize_t (*)(int, void*, size_t, off64_t)>("pread64")(fd, buffer, size, offset);
}

}  // extern "C"
