/*
 * Runs the built heatstrip binary as a child process, without a DISPLAY variable, and checks its
 * exit status and what it prints. run_program joins the pieces: it filters the environment, forks,
 * redirects the child's two streams into pipes, drains them and collects the status. The tests
 * show that information texts and option errors are settled before the display is opened, and how
 * parser results map to exit codes.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct ProgramRun {
  int status = -1;
  std::string out;
  std::string err;
};

// The environment of this process without DISPLAY and the toolkit's variables, plus `extra`.
std::vector<std::string> clean_environment(const std::vector<std::string>& extra) {
  std::vector<std::string> env;
  for (char** assignment = environ; *assignment; ++assignment) {
    std::string text = *assignment;
    // rfind at position 0 matches a prefix only, so WAYLAND_DISPLAY= would be kept. Dropping
    // QUILLKIT_ variables before extra is added leaves a test's own value as the sole one.
    if (text.rfind("DISPLAY=", 0) == 0 || text.rfind("QUILLKIT_", 0) == 0) continue;
    env.push_back(text);
  }
  env.insert(env.end(), extra.begin(), extra.end());
  return env;
}

// The pointers lead into strings, which the caller has to keep alive and unchanged until execve.
std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> result;
  for (std::string& s : strings) result.push_back(s.data());
  result.push_back(nullptr);
  return result;
}

void drain(int out_fd, int err_fd, ProgramRun& run) {
  // Both pipes are watched together: reading one to its end first could block if the child fills
  // the other.
  pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
  std::string* sinks[2] = {&run.out, &run.err};
  int open_count = 2;
  while (open_count > 0) {
    if (poll(fds, 2, 10000) <= 0) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
      char buffer[4096];
      ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, size_t(n));
      } else {
        // poll ignores negative descriptors, so a finished stream drops out while the other is
        // still read.
        fds[i].fd = -1;
        --open_count;
      }
    }
  }
}

ProgramRun run_program(std::vector<std::string> args, const std::vector<std::string>& extra_env) {
  args.insert(args.begin(), HEATSTRIP_BINARY);
  std::vector<std::string> env = clean_environment(extra_env);
  std::vector<char*> argv = pointers(args);
  std::vector<char*> envp = pointers(env);

  int out_pipe[2];
  int err_pipe[2];
  ProgramRun run;
  // Close-on-exec removes the original pipe ends from the program; the copies made by dup2 don't
  // inherit the flag and stay open.
  if (pipe2(out_pipe, O_CLOEXEC) != 0 || pipe2(err_pipe, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe2: " << std::strerror(errno);
    return run;
  }
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    execve(argv[0], argv.data(), envp.data());
    // _exit skips the exit handlers and buffered output that fork copied from the test process.
    _exit(127);
  }
  // With the parent's own write ends open, drain would see no end of input and sit out its
  // time-out.
  close(out_pipe[1]);
  close(err_pipe[1]);
  drain(out_pipe[0], err_pipe[0], run);
  close(out_pipe[0]);
  close(err_pipe[0]);
  int wait_status = 0;
  waitpid(pid, &wait_status, 0);
  // A child killed by signal 11 gives 139, as in a shell.
  run.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
  return run;
}

const char* const usage_head = "usage: heatstrip [common options] [app options]\n";
const char* const listing_head = "Available themes (--theme <name> or QUILLKIT_THEME=<name>):\n";

bool starts_with(const std::string& text, const std::string& prefix) {
  return text.rfind(prefix, 0) == 0;
}

TEST(ProgramExit, InformationNeedsNoDisplay) {
  ProgramRun help = run_program({"--help"}, {});
  // The parser's result 1 for information ends as exit status 0.
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(starts_with(help.out, usage_head)) << help.out;
  EXPECT_EQ(help.err, "");

  ProgramRun version = run_program({"--version"}, {});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "heatstrip 1.0.0\n");
  EXPECT_EQ(version.err, "");

  ProgramRun themes = run_program({"--theme"}, {});
  EXPECT_EQ(themes.status, 0);
  EXPECT_TRUE(starts_with(themes.out, listing_head)) << themes.out;
  EXPECT_NE(themes.out.find("  solarized-light      "), std::string::npos);
  EXPECT_EQ(themes.err, "");
}

TEST(ProgramExit, UsageErrorsExitTwo) {
  ProgramRun bad = run_program({"--geometry", "800"}, {});
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.out, "");
  EXPECT_TRUE(starts_with(
      bad.err,
      std::string("error: invalid --geometry '800' (want WxH, 200x150..7680x4320)\n") + usage_head))
      << bad.err;

  for (const ProgramRun& unknown :
       {run_program({"--theme", "nosuch"}, {}), run_program({}, {"QUILLKIT_THEME=nosuch"})}) {
    EXPECT_EQ(unknown.status, 2);
    EXPECT_EQ(unknown.out, "");
    EXPECT_TRUE(
        starts_with(unknown.err, std::string("error: unknown theme 'nosuch'\n") + listing_head))
        << unknown.err;
  }
}

TEST(ProgramExit, ValidOptionsReachTheDisplay) {
  ProgramRun run = run_program({"--theme", "nord", "--geometry", "800x600"}, {});
  // Status 1 and this message come from the missing display, which shows that the options were
  // accepted.
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "heatstrip: cannot open display\n");
}

}  // namespace
