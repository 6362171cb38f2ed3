#pragma once
#include <iosfwd>

namespace e2e {

// How a launched program ended, comparable in expectations:
//   EXPECT_EQ(app->process.wait_for_exit(), e2e::exited_with(0));
struct ExitStatus {
  enum class Kind { exited, signalled, timed_out, not_started };
  Kind kind = Kind::not_started;
  int value = 0;  // the exit code or the signal number

  bool operator==(const ExitStatus&) const = default;
};

// ---- Expected values ----
ExitStatus exited_with(int code);
ExitStatus killed_by(int signal);

// ---- Conversion and printing ----
ExitStatus exit_status_from_wait(int wait_status);
std::ostream& operator<<(std::ostream& out, const ExitStatus& status);

}  // namespace e2e
