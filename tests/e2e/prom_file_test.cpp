/*
 * Starts the program on a sysfs tree, lets it write its metrics file into a scratch directory, and
 * judges that file by its text, by promtool's exit status and by what node_exporter makes of it.
 * For the last of these, the written and the served text are both parsed into maps from name and
 * labels to value, so that order and spelling do not count. The other tests read the file again
 * and again during a sped-up watch, stop the program from its window, offer it unusable paths, and
 * take away write permission while it runs.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/harness/e2e.h"

// The Prometheus file (--prom-file) of the real program, served by the real node_exporter
// and checked by the real promtool (both found when the tree was configured).
namespace {

using namespace std::chrono_literals;

const std::string desktop = project_fixture("sysfs/real/desktop-amd-x570-amdgpu");

std::map<std::string, std::string> with_fast_clock() {
  // At a rate of 50 a reading per second becomes one every 20 ms of real time. The rate for other
  // threads is not set, so they run at 50 too. AddressSanitizer normally refuses to start when
  // another library is loaded ahead of its runtime, which a preload does, so that check is
  // switched off; builds without it ignore the variable.
  return {{"LD_PRELOAD", FAST_CLOCK_PRELOAD}, {"FAST_CLOCK_RATE", "50"}, {"ASAN_OPTIONS", "verify_asan_link_order=0"}};
}

std::unique_ptr<e2e::RunningApp> launch_headless(const std::vector<std::string>& args, const std::string& fixture,
                                                 std::map<std::string, std::string> env = {},
                                                 bool without_privileges = false) {
  // Without DISPLAY the program cannot reach an X server, so these runs do not depend on the
  // desktop of whoever runs the tests, and there is no window to wait for.
  return e2e::launch({.args = args, .env = env, .unset_env = {"DISPLAY"}, .sysfs_fixture = fixture,
                      .wait_for_window = false, .without_privileges = without_privileges});
}

// A series as a set of labels and a value, whatever order the labels were written in
// (node_exporter writes them sorted) and however the number is spelled.
struct Sample {
  std::string name;
  std::map<std::string, std::string> labels;
  // Gives the ordering that a map key needs, by name first and then by labels, and brings equality
  // with it.
  auto operator<=>(const Sample&) const = default;
};

void PrintTo(const Sample& sample, std::ostream* out) {
  *out << sample.name << "{";
  for (const auto& [name, value] : sample.labels) *out << name << "=\"" << value << "\",";
  *out << "}";
}

// Expects well-formed lines: a name, optional labels in braces, one space and a number. Comments
// and blank lines are skipped, and if a series occurs twice the later value stays.
std::map<Sample, double> parse_exposition(const std::string& text) {
  std::map<Sample, double> samples;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    Sample sample;
    // The name ends at the brace if there are labels, otherwise at the space before the value.
    size_t at = line.find_first_of("{ ");
    sample.name = line.substr(0, at);
    if (line[at] == '{') {
      ++at;
      while (line[at] != '}') {
        const size_t equals = line.find('=', at);
        const std::string name = line.substr(at, equals - at);
        std::string value;
        // Adding 2 skips the equals sign and the opening quote. The loop ends at the first quote
        // that is not escaped, since an escaped one is consumed together with its backslash.
        for (at = equals + 2; line[at] != '"'; ++at) {
          if (line[at] == '\\') {
            ++at;
            // An escaped n is a line feed; an escaped quote or backslash stands for itself. So
            // C:\\x in the file becomes C:\x here.
            value += line[at] == 'n' ? '\n' : line[at];
          } else {
            value += line[at];
          }
        }
        sample.labels[name] = value;
        ++at;
        if (line[at] == ',') ++at;
      }
      ++at;
    }
    // With or without labels, the position is now that of the space before the number. Parsing it
    // as a double makes different spellings such as 80 and 8e+01 equal.
    samples[sample] = std::strtod(line.c_str() + at + 1, nullptr);
  }
  return samples;
}

std::map<Sample, double> heatstrip_samples(const std::map<Sample, double>& all) {
  std::map<Sample, double> ours;
  for (const auto& [sample, value] : all) {
    // node_exporter adds series of its own to the answer, such as node_textfile_scrape_error. They
    // are not in the written file and would spoil the comparison.
    if (sample.name.starts_with("heatstrip_")) ours[sample] = value;
  }
  return ours;
}

// A loopback port nothing listens on now.
int free_port() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  // The port is still zero here, which asks the kernel to choose a free one; getsockname then
  // tells which. The socket is closed again so that the server to be started can bind the port.
  bind(fd, reinterpret_cast<sockaddr*>(&address), size);
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  close(fd);
  return ntohs(address.sin_port);
}

// The body of GET /metrics, or empty while nothing answers.
std::string scrape(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string response;
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    // With HTTP/1.0 the server closes the connection after the answer, so the loop below can read
    // until the end without looking at a content length.
    const std::string request = "GET /metrics HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
    if (write(fd, request.data(), request.size()) == ssize_t(request.size())) {
      char buffer[8192];
      for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;) response.append(buffer, size_t(got));
    }
  }
  close(fd);
  const size_t body = response.find("\r\n\r\n");
  // The first blank line separates headers and body, and 4 is the length of its two line ends. If
  // the connection failed, the response is empty and so is the result, which the caller takes as a
  // reason to try again.
  return response.starts_with("HTTP/1.") && body != response.npos ? response.substr(body + 4) : "";
}

// promtool's verdict on the file: its exit status and what it said.
std::pair<e2e::ExitStatus, std::string> promtool_check_metrics(const std::string& path) {
  e2e::ChildProcess promtool;
  // promtool reads the metrics from standard input, and the shell is there for the redirection.
  // Tool and path are passed as $0 and $1, so they need no quoting inside the command, and exec
  // makes the exit status promtool's own.
  promtool.start({.program = "/bin/sh",
                  .args = {"-c", "exec \"$0\" check metrics < \"$1\"", PROMTOOL, path},
                  .environment = {"PATH=/usr/bin:/bin"}});
  const e2e::ExitStatus status = promtool.wait_for_exit(30s);
  return {status, promtool.transcript()};
}

// This has to be a macro: GTEST_SKIP returns from the function it stands in, and from a helper
// function the test would simply go on.
#define SKIP_UNLESS_FOUND(tool) \
  if (std::string(tool).empty()) GTEST_SKIP() << #tool " was not found when the tree was configured (make test-deps)"

// A chip whose labels hold what a driver might put there: quotes and backslashes must
// come through the collector as they were.
void add_hostile_chip(const SysfsTree& tree) {
  tree.write("class/hwmon/hwmon0/name", "nct6798\n");
  // The kernel gives hwmon temperatures in thousandths of a degree, so 46000 is expected as 46 and
  // 38500 as 38.5. The second sensor has no maximum and therefore no limit line among the expected
  // ones.
  tree.write("class/hwmon/hwmon0/temp1_input", "46000\n");
  tree.write("class/hwmon/hwmon0/temp1_label", "SYS \"TIN\" C:\\x\n");
  tree.write("class/hwmon/hwmon0/temp1_max", "80000\n");
  tree.write("class/hwmon/hwmon0/temp2_input", "38500\n");
  // The label is a backslash followed by a quote. Escaping each of them makes four characters in
  // the metrics file, which the expected line spells out once more as a C++ literal.
  tree.write("class/hwmon/hwmon0/temp2_label", "\\\"\n");
}

// The file's series, scraped from node_exporter serving the directory that holds it.
std::string served_by_node_exporter(const std::string& directory) {
  const int port = free_port();
  e2e::ChildProcess exporter;
  if (!exporter.start({.program = NODE_EXPORTER,
                       .args = {"--collector.disable-defaults", "--collector.textfile",
                                "--collector.textfile.directory=" + directory,
                                "--web.listen-address=127.0.0.1:" + std::to_string(port)},
                       .environment = {"PATH=/usr/bin:/bin"}})) {
    return "";
  }
  std::string served;
  // The exporter needs a moment before it listens, so the scrape is repeated every 50 ms until it
  // brings a body or 20 seconds are over. In the latter case the exporter's own output explains
  // the failure.
  for (auto deadline = std::chrono::steady_clock::now() + 20s;
       served.empty() && std::chrono::steady_clock::now() < deadline;) {
    served = scrape(port);
    if (served.empty()) std::this_thread::sleep_for(50ms);
  }
  if (served.empty()) ADD_FAILURE() << exporter.transcript();
  exporter.send_signal(SIGTERM);
  exporter.wait_for_exit();
  return served;
}

TEST(PromFile, ServedByNodeExporterWithTheFilesValues) {
  E2E_SKIP_UNLESS_FIXTURES_MOUNTABLE();
  SKIP_UNLESS_FOUND(NODE_EXPORTER);
  SKIP_UNLESS_FOUND(PROMTOOL);
  SysfsTree hostile;
  add_hostile_chip(hostile);
  struct Case {
    std::string fixture;
    std::vector<std::string> lines;  // some of the file's, as written
  };
  const Case cases[] = {
      {desktop,
       {"heatstrip_temperature_celsius{sensor=\"k10temp Tctl\",chip=\"k10temp\",source=\"hwmon\"} 63.375\n",
        "heatstrip_temperature_celsius{sensor=\"iwlwifi_1\",chip=\"iwlwifi_1\",source=\"thermal\"} 55\n",
        "heatstrip_temperature_limit_celsius{sensor=\"amdgpu junction\",kind=\"emergency\"} 115\n",
        "heatstrip_temperature_level{sensor=\"nct6798 SYSTIN\"} 0\n",
        "heatstrip_sensor_state{sensor=\"nvme Composite\",state=\"ok\"} 1\n"}},
      {hostile.root(),
       {"heatstrip_temperature_celsius{sensor=\"nct6798 SYS \\\"TIN\\\" C:\\\\x\",chip=\"nct6798\",source=\"hwmon\"} 46\n",
        "heatstrip_temperature_celsius{sensor=\"nct6798 \\\\\\\"\",chip=\"nct6798\",source=\"hwmon\"} 38.5\n",
        "heatstrip_temperature_limit_celsius{sensor=\"nct6798 SYS \\\"TIN\\\" C:\\\\x\",kind=\"high\"} 80\n"}},
  };
  for (const Case& c : cases) {
    // Each case gets a new directory, so the listing below shows only what this run has left
    // there.
    ScratchDir textfiles;
    const std::string prom = textfiles.file("heatstrip.prom");
    auto app = launch_headless({"--console", "--distinct", "--samples", "1", "--prom-file", prom}, c.fixture);
    ASSERT_EQ(app->process.wait_for_exit(), e2e::exited_with(0));
    const std::string text = read_whole_file(prom);
    // Any temporary file still present after the exit would appear in this list.
    EXPECT_EQ(names_in(textfiles.path()), std::vector<std::string>{"heatstrip.prom"});
    for (const std::string& line : c.lines) EXPECT_NE(text.find(line), text.npos) << line << "in\n" << text;
    EXPECT_EQ(text.find("\nnode_"), text.npos) << "node_exporter's own names are its own";

    const auto [verdict, said] = promtool_check_metrics(prom);
    EXPECT_EQ(verdict, e2e::exited_with(0)) << said;

    const std::string served = served_by_node_exporter(textfiles.path());
    const std::map<Sample, double> scraped = parse_exposition(served);
    const auto scrape_error = scraped.find({"node_textfile_scrape_error", {}});
    // Must be fatal, because the next line uses the iterator. It also catches an exporter that did
    // not start or answer, for which the served text is empty.
    ASSERT_NE(scrape_error, scraped.end()) << served;
    EXPECT_EQ(scrape_error->second, 0) << served;
    const std::map<Sample, double> written = heatstrip_samples(parse_exposition(text));
    // Without this, two empty maps would pass as equal. The desktop case lists five lines and so
    // needs at least ten series, the other lists three and needs six.
    EXPECT_GE(written.size(), 2 * c.lines.size());
    EXPECT_EQ(heatstrip_samples(scraped), written) << served;
  }
}

// node_exporter may read the file at any moment; every read must find a whole one.
TEST(PromFile, AReaderAlwaysFindsAWholeFileDuringAFastWatch) {
  E2E_SKIP_UNLESS_FIXTURES_MOUNTABLE();
  ScratchDir textfiles;
  const std::string prom = textfiles.file("heatstrip.prom");
  // At 50 times the speed, 300 readings take about six seconds, well within the 20 that the loop
  // below allows.
  auto app = launch_headless({"--watch", "--console", "--distinct", "--every", "1", "--prom-file", prom}, desktop,
                             with_fast_clock());
  std::set<std::string> moments;
  int reads = 0;
  // Accepts a HELP or TYPE comment, or a sample with optional labels and a number. A value that
  // was cut short can still look like a number, which is why the end of the file is checked
  // separately.
  const std::regex whole_line(R"(# (HELP|TYPE) heatstrip_\w+ .+|heatstrip_\w+(\{[^}]*\})? -?[0-9.e+]+)");
  for (auto deadline = std::chrono::steady_clock::now() + 20s;
       moments.size() < 300 && std::chrono::steady_clock::now() < deadline; ++reads) {
    const std::string text = read_whole_file(prom);
    if (text.empty()) continue;  // not written yet
    // Whole: every line a comment or a sample, and the file's own first and last lines. A
    // level sample may join once its sensor's first reading of the run is in, so the count
    // of lines is not the test.
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
      ASSERT_TRUE(std::regex_match(line, whole_line)) << "read " << reads << ", line \"" << line << "\":\n" << text;
    }
    // The fixed first and last lines show a file that was cut at either end; the final newline is
    // part of the comparison.
    ASSERT_TRUE(text.starts_with("# HELP heatstrip_last_reading_timestamp_seconds ")) << text;
    ASSERT_TRUE(text.ends_with("heatstrip_temperature_limit_celsius{sensor=\"nct6798 SYSTIN\",kind=\"high\"} 80\n"))
        << text;
    // The leading newline finds the sample itself, since in the HELP and TYPE lines the name
    // follows other text on the same line. The search for the line's end starts one further, or it
    // would find that same newline. The set then counts distinct timestamps, however often one
    // reading was read.
    const size_t moment = text.find("\nheatstrip_last_reading_timestamp_seconds ");
    moments.insert(text.substr(moment, text.find('\n', moment + 1) - moment));
  }
  EXPECT_GE(moments.size(), 300u) << "readings seen in " << reads << " reads";
  app->process.send_signal(SIGTERM);
  EXPECT_EQ(app->process.wait_for_exit(), e2e::exited_with(0));
  EXPECT_EQ(names_in(textfiles.path()), std::vector<std::string>{"heatstrip.prom"}) << "nothing else left behind";
}

// In the window too, every reading is written, and a stop leaves only the file.
TEST(PromFile, WrittenFromTheWindowAndLeftWholeAtAStop) {
  E2E_SKIP_UNLESS_FIXTURES_MOUNTABLE();
  ScratchDir textfiles;
  const std::string prom = textfiles.file("heatstrip.prom");
  auto app = e2e::launch({.args = {"--distinct", "--samples", "3", "--prom-file", prom}, .sysfs_fixture = desktop});
  ASSERT_TRUE(app->has_window());
  // The file appears with the first reading, which may come after the window is up. The wait ends
  // as soon as the file has any content.
  for (auto deadline = std::chrono::steady_clock::now() + 10s;
       read_whole_file(prom).empty() && std::chrono::steady_clock::now() < deadline;) {
    std::this_thread::sleep_for(20ms);
  }
  EXPECT_NE(read_whole_file(prom).find("heatstrip_temperature_celsius{sensor=\"k10temp Tctl\",chip=\"k10temp\","
                                       "source=\"hwmon\"} 63.375\n"),
            std::string::npos);
  app->process.send_signal(SIGINT);
  // Status 0 means that the program handled the signal and ended in order; the default action of
  // SIGINT would have killed it.
  EXPECT_EQ(app->process.wait_for_exit(), e2e::exited_with(0));
  EXPECT_EQ(names_in(textfiles.path()), std::vector<std::string>{"heatstrip.prom"});
}

// A file that could never be written is refused before the first reading.
TEST(PromFile, RefusedAtTheStartWhenItCouldNeverBeWritten) {
  ScratchDir scratch;
  write_whole_file(scratch.file("plain"), "");
  // Mode 0555 lets the directory be listed and entered but not written in.
  ASSERT_EQ(mkdir(scratch.file("locked").c_str(), 0555), 0);
  struct Case {
    std::string path;
    // Compared with the beginning of standard error only, so the usage text that follows the last
    // message need not be repeated here.
    std::string message;
    // Set for the locked directory because root may write there in spite of the mode, and the
    // refusal would not come about when the tests run as root.
    bool without_privileges = false;
  };
  const Case cases[] = {
      {scratch.file("missing/heatstrip.prom"), "error: cannot use --prom-file " + scratch.file("missing/heatstrip.prom") +
                                                   ": directory " + scratch.file("missing") +
                                                   ": No such file or directory\n"},
      {scratch.file("plain/heatstrip.prom"), "error: cannot use --prom-file " + scratch.file("plain/heatstrip.prom") +
                                                 ": " + scratch.file("plain") + " is not a directory\n"},
      {scratch.file("locked/heatstrip.prom"),
       "error: cannot use --prom-file " + scratch.file("locked/heatstrip.prom") + ": cannot write in " +
           scratch.file("locked") + ": Permission denied\n",
       true},
      {scratch.file("heatstrip.txt"),
       "error: invalid --prom-file '" + scratch.file("heatstrip.txt") +
           "' (want a file name ending in .prom, the files node_exporter reads)\nusage: heatstrip"},
  };
  for (const Case& c : cases) {
    for (const char* mode : {"--console", "--json"}) {
      auto app = e2e::launch({.args = {mode, "--samples", "1", "--prom-file", c.path},
                              .unset_env = {"DISPLAY"},
                              .sysfs_fixture = std::string(),
                              .wait_for_window = false,
                              .without_privileges = c.without_privileges});
      EXPECT_EQ(app->process.wait_for_exit(), e2e::exited_with(2)) << c.path;
      EXPECT_TRUE(app->process.stderr_text().starts_with(c.message)) << app->process.stderr_text();
      // Nothing on standard output, in either mode, shows that the refusal came before a reading
      // was reported.
      EXPECT_EQ(app->process.stdout_text(), "") << c.path;
    }
  }
  EXPECT_EQ(names_in(scratch.file("locked")), std::vector<std::string>{});
  chmod(scratch.file("locked").c_str(), 0755);
}

// The directory may go read-only, or its disk fill up, long after the start: the watch
// says so once and goes on reading.
TEST(PromFile, AWriteThatFailsLaterIsSaidOnceAndTheWatchGoesOn) {
  E2E_SKIP_UNLESS_FIXTURES_MOUNTABLE();
  ScratchDir textfiles;
  const std::string prom = textfiles.file("heatstrip.prom");
  auto app = launch_headless({"--watch", "--console", "--every", "1", "--prom-file", prom}, desktop,
                             with_fast_clock(), true);
  // The first write must have succeeded before the directory is locked. Otherwise the program
  // could meet the locked directory at its start and refuse the path there, which is a different
  // case.
  for (auto deadline = std::chrono::steady_clock::now() + 10s;
       read_whole_file(prom).empty() && std::chrono::steady_clock::now() < deadline;) {
    std::this_thread::sleep_for(10ms);
  }
  ASSERT_EQ(chmod(textfiles.path().c_str(), 0555), 0);
  const std::string failure = "heatstrip: cannot write the Prometheus file " + prom +
                              ": Permission denied; sampling goes on\n";
  EXPECT_TRUE(app->process.wait_for_stderr(failure));
  // Half a second of real time is 25 seconds on the program's clock, enough for the message to
  // come again if it were printed at each failed write.
  EXPECT_TRUE(app->process.still_running_after(500ms)) << "some 25 readings later";
  app->process.send_signal(SIGTERM);
  EXPECT_EQ(app->process.wait_for_exit(), e2e::exited_with(0));
  // Deleting a file needs write permission on its directory, so the mode is restored before the
  // scratch directory goes out of scope.
  chmod(textfiles.path().c_str(), 0755);
  const std::string said = app->process.stderr_text();
  // The first and the last occurrence are the same one, so the message was printed once. That it
  // was printed at all is settled by the wait above, since two failed searches would be equal too.
  EXPECT_EQ(said.find(failure), said.rfind(failure)) << said;
  // The watch still ends with its table, so the failed writes did not cost it its readings.
  EXPECT_NE(app->process.stdout_text().find("zone(s) sampled"), std::string::npos);
}

}  // namespace
