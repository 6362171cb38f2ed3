#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/heatstrip_options.h"
#include "toolkit/options/parse_common_options.h"

namespace {

const std::string heatstrip_usage =
    "usage: heatstrip [common options] [app options]\n"
    "app options:\n"
    "  --distinct             each sensor once, under a name that tells it apart\n"
    "  --hide PATTERN         leave out sensors whose name matches (glob; repeatable)\n"
    "  --samples N            readings per sensor, 1..64 (default 5)\n"
    "  --every SECONDS        whole seconds between readings, 0..3600 (default 1)\n"
    "  --console              no window: take the run, print the table, exit\n"
    "  --json                 like --console, but one JSON document on stdout\n"
    "common options:\n"
    "  --help                 show this help and exit 0 (no GUI)\n"
    "  --version              print app name + version and exit 0\n"
    "  --theme <name>         color theme (bare --theme lists themes, exit 0)\n"
    "  --theme=<name>         same; QUILLKIT_THEME env fallback, CLI wins\n"
    "  --geometry WxH         window size, 200x150..7680x4320\n"
    "  --fullscreen           fullscreen window\n"
    "  --screenshot FILE.png  capture own window after settle, then exit\n"
    "  --verbose / --quiet    log verbosity\n"
    "  --render-mode MODE     immediate|dirty|retained (default retained;\n"
    "                         QUILLKIT_RENDER_MODE env fallback)\n"
    "  --prerender            retained + warm caches on first frame\n"
    "  --logging FILE.csv     CSV log (append; header timestamp,app,event,max_temp_millic,battery_percent)\n"
    "  --interval SECONDS     logging sample interval (default 5, must be > 0)\n";

struct Parsed {
  int result;
  std::string out;
  std::string err;
  HeatstripOptions own;
};

Parsed parse(std::vector<std::string> args) {
  args.insert(args.begin(), "heatstrip");
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  char* out_text = nullptr;
  char* err_text = nullptr;
  size_t out_size = 0, err_size = 0;
  FILE* out = open_memstream(&out_text, &out_size);
  FILE* err = open_memstream(&err_text, &err_size);
  Parsed parsed{};
  AppOptions options;
  parsed.result = parse_common_options(int(args.size()), argv.data(), application_name, application_version,
                                       heatstrip_option_table(parsed.own), log_field_names, options, out, err);
  std::fclose(out);
  std::fclose(err);
  parsed.out.assign(out_text, out_size);
  parsed.err.assign(err_text, err_size);
  std::free(out_text);
  std::free(err_text);
  return parsed;
}

TEST(HeatstripOptions, HelpListsTheAppOptionsAboveTheCommonOnes) {
  const Parsed parsed = parse({"--help"});
  EXPECT_EQ(parsed.result, 1);
  EXPECT_EQ(parsed.out, heatstrip_usage);
}

TEST(HeatstripOptions, DistinctAndRepeatedHide) {
  const Parsed parsed = parse({"--hide", "nct6798 PCH_*", "--distinct", "--hide=*AUXTIN*"});
  EXPECT_EQ(parsed.result, 0);
  EXPECT_TRUE(parsed.own.sensors.distinct);
  EXPECT_EQ(parsed.own.sensors.hidden_patterns, (std::vector<std::string>{"nct6798 PCH_*", "*AUXTIN*"}));
  const Parsed none = parse({});
  EXPECT_FALSE(none.own.sensors.distinct);
  EXPECT_TRUE(none.own.sensors.hidden_patterns.empty());
}

TEST(HeatstripOptions, TheRunsNumbersAndReports) {
  const Parsed parsed = parse({"--samples", "60", "--every=10", "--json"});
  EXPECT_EQ(parsed.result, 0);
  EXPECT_EQ(parsed.own.run.samples, 60);
  EXPECT_EQ(parsed.own.run.every_s, 10);
  EXPECT_TRUE(parsed.own.run.json);
  EXPECT_FALSE(parsed.own.run.console);
  const Parsed none = parse({});
  EXPECT_EQ(none.own.run.samples, 5);
  EXPECT_EQ(none.own.run.every_s, 1);
  EXPECT_FALSE(runs_without_window(none.own.run));

  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const Case errors[] = {
      {{"--samples"}, "--samples needs N"},
      {{"--every="}, "--every needs seconds"},
      {{"--samples", "65"}, "invalid --samples '65' (want a whole number, 1..64)"},
      {{"--every", "--console"}, "invalid --every '--console' (want whole seconds, 0..3600)"},
  };
  for (const Case& c : errors) {
    const Parsed bad = parse(c.args);
    EXPECT_EQ(bad.result, 2) << c.message;
    EXPECT_EQ(bad.err, "error: " + c.message + "\n" + heatstrip_usage);
  }
}

TEST(HeatstripOptions, HideWithoutAPatternIsAUsageError) {
  for (const char* hide : {"--hide", "--hide="}) {
    const Parsed parsed = parse({"--distinct", hide});
    EXPECT_EQ(parsed.result, 2) << hide;
    EXPECT_EQ(parsed.err, "error: --hide needs a pattern\n" + heatstrip_usage) << hide;
  }
}

}  // namespace
