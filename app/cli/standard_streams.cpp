#include "app/cli/standard_streams.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

void open_closed_standard_descriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1) continue;
    // open returns the lowest free descriptor, which is this one.
    int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != fd) {
      dup2(opened, fd);
      close(opened);
    }
  }
}

void ignore_broken_pipes() { signal(SIGPIPE, SIG_IGN); }
