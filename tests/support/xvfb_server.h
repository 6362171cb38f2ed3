#pragma once
#include <memory>
#include <string>

#include "toolkit/render/x_forward.h"

// One private Xvfb per test process, started on first use on a free display number
// (-displayfd) and killed when the process exits (also if the process dies: the server
// gets PR_SET_PDEATHSIG). Tests that need an X server call these.
class XvfbServer {
 public:
  // The shared server of this process; starts it when needed. Fails the calling test
  // (ADD_FAILURE) and returns an empty name when Xvfb cannot be started.
  static XvfbServer& shared();
  // A second server of this process whose font path holds no fonts at all, for runs that
  // must cope without any core font. Started on first use like shared().
  static XvfbServer& shared_without_fonts();
  // A server of the caller's own, for a test that kills it; nullptr (after ADD_FAILURE)
  // when it cannot be started.
  static std::unique_ptr<XvfbServer> start_unshared();

  // ":N"
  const std::string& display_name() const { return display_name_; }
  bool running() const { return pid_ > 0; }

  // A new connection to the server (caller closes it with XCloseDisplay); nullptr on failure.
  // The connection has a non-fatal X error handler installed process-wide.
  Display* open_display() const;
  // Ends the server at once with SIGKILL, as a crash would, and reaps it.
  void kill_now();

  ~XvfbServer();

 private:
  explicit XvfbServer(bool with_fonts);
  bool empty_font_path();
  int pid_ = -1;
  std::string display_name_;
  std::string empty_font_dir_;
};

// Points DISPLAY of this process at the shared server; returns false when there is none.
bool use_private_display();
