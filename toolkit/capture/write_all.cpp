/*
 * Loops over write, stepping past the part accepted each time, until nothing is left or a real
 * error ends it. Size zero succeeds without a call.
 */
#include "toolkit/capture/write_all.h"

#include <unistd.h>

#include <cerrno>

bool write_all(int fd, const void* data, std::size_t size) {
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t written = write(fd, bytes, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (written == 0) {
      // A regular file only accepts nothing when it cannot grow.
      errno = ENOSPC;
      return false;
    }
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}
