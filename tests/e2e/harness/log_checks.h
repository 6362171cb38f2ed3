#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

// Whole-file checks of a CSV event log written by heatstrip.
namespace e2e {

// The header first; then only complete rows of this program, each with a valid
// timestamp that never goes back, app "heatstrip" and two value columns: "sample" rows
// and, when the run ended normally, one "shutdown" row as the last line.
::testing::AssertionResult is_well_formed_log(const std::vector<std::string>& lines);

// The value columns of every "sample" row, in order.
std::vector<std::vector<std::string>> sample_values(const std::vector<std::string>& lines);

}  // namespace e2e
