/*
 * Reads the project's own sources when the test runs and turns layering violations into failures.
 * include_graph scans directories into a map of units, include_loops starts walk from units not
 * yet finished and collects cycles as text, and the tests report what comes back. The loop finder
 * is also run on small hand-made graphs with known answers, so that an empty result for the real
 * tree means something.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

// The layering of the tree, read from its #include lines: a header and its source are one
// unit ("app/window/monitor_window"), and no unit may reach itself again through the units it
// includes; the toolkit never includes the application.
namespace {

namespace fs = std::filesystem;
using Graph = std::map<std::string, std::set<std::string>>;

// Dropping the extension is what merges a pair: "app/a.h" and "app/a.cpp" both become "app/a".
std::string unit_of(const std::string& path) { return fs::path(path).replace_extension().string(); }

// Every unit below the project's `areas`, with the project units each one includes.
Graph include_graph(const std::vector<std::string>& areas) {
  const fs::path root = HEATSTRIP_SOURCE_DIR;
  // Matches quoted includes at the start of a line; the angle-bracket form is not recorded. The
  // backslash before the last quote keeps )" from ending the raw string early.
  const std::regex include_line(R"(^#include "([^"]+)\")");
  Graph graph;
  for (const std::string& area : areas) {
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root / area)) {
      const std::string extension = entry.path().extension().string();
      if (extension != ".h" && extension != ".cpp") continue;
      const std::string unit = unit_of(fs::relative(entry.path(), root).string());
      // Creates the entry even for a unit without includes, and lets the header and the source add
      // to one set.
      std::set<std::string>& includes = graph[unit];
      std::ifstream file(entry.path());
      std::smatch match;
      for (std::string line; std::getline(file, line);) {
        if (!std::regex_search(line, match, include_line)) continue;
        // A source that includes its own header would otherwise count as a loop of one unit.
        if (const std::string included = unit_of(match[1]); included != unit) includes.insert(included);
      }
    }
  }
  return graph;
}

// Depth-first search. `path` holds the chain of units still open, in order, and `done` those whose
// includes have all been followed; an include that leads back into `path` closes a loop.
void walk(const Graph& graph, const std::string& unit, std::vector<std::string>& path,
          std::set<std::string>& done, std::set<std::string>& loops) {
  path.push_back(unit);
  // A unit outside the scanned areas has no entry and ends the walk there.
  if (const auto found = graph.find(unit); found != graph.end()) {
    for (const std::string& next : found->second) {
      if (const auto again = std::find(path.begin(), path.end(), next); again != path.end()) {
        std::string loop;
        // The loop starts at the repeated unit, not at the start of the walk: with path a, b, c, d
        // and next b it reads "b -> c -> d -> b".
        for (auto it = again; it != path.end(); ++it) loop += *it + " -> ";
        loops.insert(loop + next);
      } else if (!done.count(next)) {
        walk(graph, next, path, done, loops);
      }
    }
  }
  path.pop_back();
  // Marked on the way out, so a unit still on the path is not yet done. `done` is shared by all
  // starts, which keeps a unit from being walked twice.
  done.insert(unit);
}

// Each loop as "a -> b -> a"; empty when the graph has none.
std::set<std::string> include_loops(const Graph& graph) {
  std::set<std::string> loops, done;
  for (const auto& [unit, includes] : graph) {
    std::vector<std::string> path;
    if (!done.count(unit)) walk(graph, unit, path, done, loops);
  }
  return loops;
}

struct LoopCase {
  const char* name;
  Graph graph;
  bool has_loop;
};

class IncludeLoops : public testing::TestWithParam<LoopCase> {};

TEST_P(IncludeLoops, AreFoundWhereverTheyClose) {
  EXPECT_EQ(!include_loops(GetParam().graph).empty(), GetParam().has_loop);
}

// In the diamond, d is done by the time c reaches it and is no longer on the path, so meeting it
// twice is not a loop.
INSTANTIATE_TEST_SUITE_P(
    Graphs, IncludeLoops,
    testing::Values(LoopCase{"chain", {{"a", {"b"}}, {"b", {"c"}}, {"c", {}}}, false},
                    LoopCase{"diamond", {{"a", {"b", "c"}}, {"b", {"d"}}, {"c", {"d"}}}, false},
                    LoopCase{"pair", {{"a", {"b"}}, {"b", {"a"}}}, true},
                    LoopCase{"behind_a_chain", {{"a", {"b"}}, {"b", {"c"}}, {"c", {"d"}}, {"d", {"b"}}}, true}),
    [](const testing::TestParamInfo<LoopCase>& info) { return info.param.name; });

TEST(IncludeGraph, HasNoLoopInTheProgramOrTheToolkit) {
  const Graph graph = include_graph({"app", "toolkit"});
  // An empty graph has no loops and would pass, so one known unit must be present first.
  ASSERT_TRUE(graph.count("app/window/monitor_window")) << "the source tree was not found";
  for (const std::string& loop : include_loops(graph)) ADD_FAILURE() << "include loop: " << loop;
}

TEST(IncludeGraph, TheToolkitIncludesNothingOfTheApplication) {
  for (const auto& [unit, includes] : include_graph({"toolkit"})) {
    for (const std::string& included : includes) {
      // rfind with position 0 can match at the very start and nowhere else, so this is a prefix
      // test.
      EXPECT_NE(included.rfind("app/", 0), 0u) << unit << " includes " << included;
    }
  }
}

}  // namespace
