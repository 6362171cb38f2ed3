/*
 * Feeds argument lists to the option parser together with a three-row table and checks the result
 * code, both output streams, the settings the rows changed and the arguments passed on to the
 * application. tool_table builds handlers that write into a ToolSettings owned by the test, so a
 * test creates the settings, parses, then reads them back. The expected usage text is spelled out
 * by hand, which makes a change in row order or wording show up as a failure.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/expected_usage.h"
#include "tests/unit/options/captured_parse.h"
#include "toolkit/options/app_option_table.h"
#include "toolkit/render/render_mode.h"

// An application's own options handed to the parser as a table: a flag, a repeatable
// value and a value the application checks.
namespace {

struct ToolSettings {
  bool brief = false;
  std::vector<std::string> skipped;
  int rounds = 0;
};

// The handlers keep a reference to settings, so it has to outlive the table. A handler returns
// nullopt to accept a value, or the error message to refuse it. The empty placeholder of --brief
// goes with a flag: --brief=yes is then an unknown option.
AppOptionTable tool_table(ToolSettings& settings) {
  return {
      {"--brief", "", "say less", "",
       [&settings](const std::string&) -> std::optional<std::string> {
         settings.brief = true;
         return std::nullopt;
       }},
      {"--skip", "NAME", "leave NAME out (repeatable)", "--skip needs a name",
       [&settings](const std::string& name) -> std::optional<std::string> {
         settings.skipped.push_back(name);
         return std::nullopt;
       }},
      {"--rounds", "N", "how many rounds, 1..9", "--rounds needs a number",
       [&settings](const std::string& value) -> std::optional<std::string> {
         // The length test turns away 12, whose first character alone would pass. What remains is
         // one digit, so '3' - '0' gives 3.
         if (value.size() != 1 || value[0] < '1' || value[0] > '9') return "invalid --rounds '" + value + "' (want 1..9)";
         settings.rounds = value[0] - '0';
         return std::nullopt;
       }},
  };
}

const std::string tool_usage = expected_usage::usage(
    "tool",
    "app options:\n"
    "  --brief                say less\n"
    "  --skip NAME            leave NAME out (repeatable)\n"
    "  --rounds N             how many rounds, 1..9\n",
    expected_usage::logging_not_supported);

TEST(AppOptionTable, TheUsageTextListsEveryRow) {
  ToolSettings settings;
  const CapturedParse parsed = run_table_parser({"--help"}, "tool", tool_table(settings), {});
  EXPECT_EQ(parsed.result, 1);
  EXPECT_EQ(parsed.out, tool_usage);
}

struct TableCase {
  const char* name;
  std::vector<std::string> args;
  int result;
  std::string error;  // the message before the usage text; empty: none
  bool brief;
  std::vector<std::string> skipped;
  int rounds;
  std::vector<std::string> app_args;
};

// GoogleTest would otherwise print a failing parameter as raw bytes.
void PrintTo(const TableCase& c, std::ostream* out) { *out << c.name; }

class TableOptions : public testing::TestWithParam<TableCase> {};

TEST_P(TableOptions, ReachTheirRowsOrFailInTheUsualStyle) {
  reset_parser_state(RenderMode::immediate);
  const TableCase& c = GetParam();
  ToolSettings settings;
  const CapturedParse parsed = run_table_parser(c.args, "tool", tool_table(settings), {});
  EXPECT_EQ(parsed.result, c.result);
  EXPECT_EQ(parsed.err, c.error.empty() ? "" : "error: " + c.error + "\n" + tool_usage);
  EXPECT_EQ(parsed.out, "");
  EXPECT_EQ(settings.brief, c.brief);
  EXPECT_EQ(settings.skipped, c.skipped);
  EXPECT_EQ(settings.rounds, c.rounds);
  // Table options reach app_args as written, values included, while the common --fullscreen is
  // taken out. After an error the list isn't compared.
  if (c.result == 0) EXPECT_EQ(parsed.options.app_args, c.app_args);
}

// Case names become part of the test name, where GoogleTest wants letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, TableOptions,
    testing::Values(
        TableCase{"flag", {"--brief"}, 0, "", true, {}, 0, {"--brief"}},
        TableCase{"both_value_forms_repeat",
                  {"--skip", "a b", "--fullscreen", "--skip=c*"},
                  0, "", false, {"a b", "c*"}, 0, {"--skip", "a b", "--skip=c*"}},
        // The next argument is the value whatever it looks like, as for the common options.
        TableCase{"value_looks_like_an_option", {"--skip", "--brief"}, 0, "", false, {"--brief"}, 0,
                  {"--skip", "--brief"}},
        TableCase{"checked_value", {"--rounds=3", "plain"}, 0, "", false, {}, 3, {"--rounds=3", "plain"}},
        TableCase{"missing_value", {"--skip"}, 2, "--skip needs a name", false, {}, 0, {}},
        TableCase{"empty_value", {"--skip="}, 2, "--skip needs a name", false, {}, 0, {}},
        TableCase{"bad_value", {"--rounds", "12"}, 2, "invalid --rounds '12' (want 1..9)", false, {}, 0, {}},
        TableCase{"flag_with_value", {"--brief=yes"}, 2, "unknown option --brief=yes", false, {}, 0, {}},
        TableCase{"prefix_is_not_a_row", {"--ski"}, 2, "unknown option --ski", false, {}, 0, {}},
        // The walk ends at the first error: later rows are not reached.
        TableCase{"error_stops_the_walk", {"--nope", "--brief"}, 2, "unknown option --nope", false, {}, 0, {}}),
    [](const testing::TestParamInfo<TableCase>& info) { return info.param.name; });

}  // namespace
