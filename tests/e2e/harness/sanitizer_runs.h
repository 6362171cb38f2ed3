#pragma once
#include <map>
#include <string>

// A program built with sanitizers reports on standard error; these make every report end
// the program with a status no test expects, and let the launcher notice a report that
// a test never waited for.
namespace e2e {

// The *SAN_OPTIONS a sanitized program runs with (empty in an ordinary build): stop at the
// first report, exit 66, check for leaks at a normal exit.
std::map<std::string, std::string> sanitizer_environment();
// The line of text that shows a sanitizer report (its summary), or empty when none does.
std::string sanitizer_summary(const std::string& text);

}  // namespace e2e
