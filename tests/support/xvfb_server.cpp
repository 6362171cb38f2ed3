#include <gtest/gtest.h>

#include "tests/support/xvfb_server.h"

#include <X11/Xlib.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

// A test process must survive errors caused by windows of other processes vanishing.
int ignore_x_error(Display*, XErrorEvent*) { return 0; }

std::string read_display_number(int fd, int timeout_ms) {
  std::string digits;
  pollfd pfd{fd, POLLIN, 0};
  while (poll(&pfd, 1, timeout_ms) > 0) {
    char c;
    if (read(fd, &c, 1) != 1) break;
    if (c == '\n') return digits;
    digits += c;
  }
  return {};
}

}  // namespace

XvfbServer& XvfbServer::shared() {
  static XvfbServer server(true);
  return server;
}

XvfbServer& XvfbServer::shared_without_fonts() {
  static XvfbServer server(false);
  return server;
}

std::unique_ptr<XvfbServer> XvfbServer::start_unshared() {
  std::unique_ptr<XvfbServer> server(new XvfbServer(true));
  if (!server->running()) return nullptr;
  return server;
}

XvfbServer::XvfbServer(bool with_fonts) {
  int fds[2];
  if (pipe(fds) != 0) {
    ADD_FAILURE() << "pipe failed";
    return;
  }
  pid_t pid = fork();
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    close(fds[0]);
    std::string fd = std::to_string(fds[1]);
    int null_fd = open("/dev/null", O_WRONLY);
    dup2(null_fd, 1);
    dup2(null_fd, 2);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten",
           "tcp", "-noreset", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  std::string number = pid > 0 ? read_display_number(fds[0], 20000) : "";
  close(fds[0]);
  if (number.empty()) {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    ADD_FAILURE() << "Xvfb did not start (is the xvfb package installed?)";
    return;
  }
  pid_ = pid;
  display_name_ = ":" + number;
  XSetErrorHandler(ignore_x_error);
  if (!with_fonts && !empty_font_path()) {
    ADD_FAILURE() << "could not empty the font path of Xvfb " << display_name_;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
}

// Xvfb refuses to start without its default font, so the path is emptied afterwards; the
// server keeps it because -noreset stops it from resetting when the last client leaves.
// A font directory is accepted only with a fonts.dir, here one that lists no font.
bool XvfbServer::empty_font_path() {
  char dir_template[] = "/tmp/heatstrip-nofonts-XXXXXX";
  if (!mkdtemp(dir_template)) return false;
  empty_font_dir_ = dir_template;
  FILE* fonts_dir = std::fopen((empty_font_dir_ + "/fonts.dir").c_str(), "w");
  if (!fonts_dir) return false;
  std::fputs("0\n", fonts_dir);
  std::fclose(fonts_dir);

  Display* display = open_display();
  if (!display) return false;
  char* path[] = {empty_font_dir_.data()};
  XSetFontPath(display, path, 1);
  int count = 0;
  char** now = XGetFontPath(display, &count);
  bool emptied = count == 1 && empty_font_dir_ == now[0];
  if (now) XFreeFontPath(now);
  XCloseDisplay(display);
  return emptied;
}

void XvfbServer::kill_now() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

XvfbServer::~XvfbServer() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    // A server that does not go within two seconds is killed: a test process must end.
    bool reaped = false;
    for (int tries = 0; tries < 200 && !reaped; ++tries) {
      reaped = waitpid(pid_, nullptr, WNOHANG) != 0;
      if (!reaped) usleep(10000);
    }
    if (!reaped) kill_now();
  }
  if (!empty_font_dir_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(empty_font_dir_, ignored);
  }
}

Display* XvfbServer::open_display() const {
  if (!running()) return nullptr;
  return XOpenDisplay(display_name_.c_str());
}

bool use_private_display() {
  XvfbServer& server = XvfbServer::shared();
  if (!server.running()) return false;
  setenv("DISPLAY", server.display_name().c_str(), 1);
  return true;
}
