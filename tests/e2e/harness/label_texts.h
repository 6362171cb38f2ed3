#pragma once
#include <chrono>
#include <functional>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>

#include "tests/e2e/harness/app_window.h"

// The texts of the progress, status and footer labels, which the program mirrors into a
// property of its window when launched with labels_env (see README.md, "Label texts").
namespace e2e {

struct Labels {
  std::string progress;
  std::string status;
  std::string footer;
  bool operator==(const Labels&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Labels& labels);

extern const std::map<std::string, std::string> labels_env;

// None while the program has published none.
std::optional<Labels> read_labels(const AppWindow& window);
// The labels once `done` holds for them, or the last ones seen at the time-out.
Labels wait_for_labels(const AppWindow& window, const std::function<bool(const Labels&)>& done,
                       std::chrono::milliseconds timeout = std::chrono::seconds(8));
Labels wait_for_labels(const AppWindow& window, const Labels& expected);

}  // namespace e2e
