/*
 * Reads the label texts from a window property and polls until they satisfy a condition.
 * read_labels() decodes one snapshot; both waits build on it and return what was last seen, so a
 * caller can compare and print the result after a time-out too.
 */
#include "tests/e2e/harness/label_texts.h"

#include <ostream>
#include <thread>

namespace e2e {

std::ostream& operator<<(std::ostream& out, const Labels& labels) {
  return out << "{progress \"" << labels.progress << "\", status \"" << labels.status
             << "\", footer \"" << labels.footer << "\"}";
}

const std::map<std::string, std::string> labels_env = {{"HEATSTRIP_TEST_LABELS", "1"}};

std::optional<Labels> read_labels(const AppWindow& window) {
  const WindowProperty labels = window.property("_HEATSTRIP_LABELS");
  if (labels.type != "UTF8_STRING" || labels.format != 8) return std::nullopt;
  const std::string text = labels.text();
  size_t first = text.find('\n');
  size_t second = first == std::string::npos ? first : text.find('\n', first + 1);
  // With fewer than two newlines the whole text lands in progress, and the markers make the fault
  // visible in a failed comparison.
  if (second == std::string::npos) return Labels{text, "<missing>", "<missing>"};
  // For "50%\nRunning\nv1" the newlines are at 3 and 11, so status is the 7 characters from 4.
  // Further newlines stay in the footer.
  return Labels{text.substr(0, first), text.substr(first + 1, second - first - 1),
                text.substr(second + 1)};
}

Labels wait_for_labels(const AppWindow& window, const std::function<bool(const Labels&)>& done,
                       std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  // `done` is called with this placeholder until a first read succeeds, so it must not accept
  // empty status and footer texts alone.
  Labels seen{"<no property>", "", ""};
  for (;;) {
    if (std::optional<Labels> labels = read_labels(window)) seen = *labels;
    if (done(seen) || std::chrono::steady_clock::now() >= deadline) return seen;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

Labels wait_for_labels(const AppWindow& window, const Labels& expected) {
  return wait_for_labels(window, [&](const Labels& seen) { return seen == expected; });
}

}  // namespace e2e
