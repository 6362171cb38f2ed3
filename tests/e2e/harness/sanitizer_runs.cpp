#include "tests/e2e/harness/sanitizer_runs.h"

#include <string_view>

#ifndef HEATSTRIP_SANITIZE
#define HEATSTRIP_SANITIZE ""
#endif

namespace e2e {
namespace {

bool built_with(std::string_view sanitizer) {
  return std::string_view(HEATSTRIP_SANITIZE).find(sanitizer) != std::string_view::npos;
}

}  // namespace

std::map<std::string, std::string> sanitizer_environment() {
  std::map<std::string, std::string> variables;
  if (built_with("address")) {
    variables["ASAN_OPTIONS"] = "halt_on_error=1:exitcode=66:detect_leaks=1:abort_on_error=0";
  }
  if (built_with("undefined")) {
    variables["UBSAN_OPTIONS"] = "halt_on_error=1:exitcode=66:print_stacktrace=1";
  }
  // The worker ends the process with _exit, which skips the end-of-run exit code, so
  // only halting at the first report makes a race visible in the status.
  if (built_with("thread")) {
    variables["TSAN_OPTIONS"] = "halt_on_error=1:exitcode=66:second_deadlock_stack=1";
  }
  return variables;
}

std::string sanitizer_summary(const std::string& text) {
  // UndefinedBehaviorSanitizer halting at its first report prints no summary line, only
  // "FILE:LINE:COLUMN: runtime error: ...".
  static constexpr std::string_view markers[] = {
      "SUMMARY: AddressSanitizer", "SUMMARY: LeakSanitizer", "SUMMARY: ThreadSanitizer",
      "SUMMARY: UndefinedBehaviorSanitizer", ": runtime error: "};
  for (std::string_view marker : markers) {
    size_t at = text.find(marker);
    if (at == std::string::npos) continue;
    size_t start = text.rfind('\n', at);
    start = start == std::string::npos ? 0 : start + 1;
    return text.substr(start, text.find('\n', at) - start);
  }
  return {};
}

}  // namespace e2e
