// Argument vectors for the common option parser: the input's bytes split at NULs into
// words, after one byte choosing the application's description and environment.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "toolkit/options/common_options.h"
#include "toolkit/options/parse_common_options.h"
#include "toolkit/render/render_mode.h"
#include "toolkit/render/rounded_look.h"
#include "toolkit/render/theme.h"

namespace {

// What the first byte selects.
constexpr std::uint8_t no_log_fields = 1;     // an app that cannot log
// Each value is its own bit, so one byte combines them: 6 gives an app with options of its own and
// a theme from the environment. The upper four bits select nothing.
constexpr std::uint8_t own_options = 2;       // an app with options of its own
constexpr std::uint8_t theme_variable = 4;    // the first word goes to QUILLKIT_THEME
constexpr std::uint8_t rounding_off = 8;      // QUILLKIT_ROUNDED=off

const std::vector<std::string> heatstrip_fields = {"max_temp_millic", "battery_percent"};
const std::vector<std::string> some_app_options = {"--count", "--out="};

// open_memstream keeps the addresses of text and size and updates them as the stream is written,
// so both are declared before file, and a copy, whose stream would still point at the first
// object's members, is ruled out.
struct MemoryStream {
  char* text = nullptr;
  std::size_t size = 0;
  FILE* file = open_memstream(&text, &size);

  MemoryStream() = default;
  MemoryStream(const MemoryStream&) = delete;
  MemoryStream& operator=(const MemoryStream&) = delete;
  // Closing comes first because fclose may still flush into the buffer; the buffer itself is the
  // caller's to free.
  ~MemoryStream() {
    if (file) std::fclose(file);
    std::free(text);
  }
  std::string contents() {
    // text and size are only current after a flush or a close.
    std::fflush(file);
    return std::string(text, size);
  }
};

// Each NUL ends a word, so "a\0\0b" is "a", "", "b".
std::vector<std::string> split_words(std::string_view bytes) {
  std::vector<std::string> words;
  std::size_t start = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\0') continue;
    words.emplace_back(bytes.substr(start, i - start));
    start = i + 1;
  }
  // Bytes after the last NUL form a final word, but a NUL at the very end adds no empty one:
  // "a\0b\0" leaves start at 4, the size, and gives just "a" and "b".
  if (start < bytes.size()) words.emplace_back(bytes.substr(start));
  return words;
}

// The parser writes these process-wide; every run starts from a fresh process's values.
void reset_process_state(std::uint8_t flags) {
  current_theme = nullptr;
  render_mode() = RenderMode::retained;
  rounded_look() = RoundedLook{};
  // Clears the word an earlier run may have set; the caller sets this run's own afterwards, so the
  // reset has to come first.
  unsetenv("QUILLKIT_THEME");
  if (flags & rounding_off)
    setenv("QUILLKIT_ROUNDED", "off", 1);
  else
    unsetenv("QUILLKIT_ROUNDED");
}

bool known_render_mode(const std::string& name) {
  return name.empty() || name == "immediate" || name == "dirty" || name == "retained" ||
         name == "prerender";
}

void check_go_on(const CommonOptions& options, std::uint8_t flags, const std::string& out,
                 const std::string& err) {
  FUZZ_CHECK(out.empty() && err.empty(), "result 0 printed out=%s err=%s", quoted(out).c_str(),
             quoted(err).c_str());
  // Either both sides are zero or both are within bounds; 0x600 passes neither test.
  bool no_size = options.width == 0 && options.height == 0;
  bool in_bounds = options.width >= 200 && options.width <= 7680 && options.height >= 150 &&
                   options.height <= 4320;
  FUZZ_CHECK(no_size || in_bounds, "geometry %dx%d", options.width, options.height);
  FUZZ_CHECK(options.interval_seconds > 0 && std::isfinite(options.interval_seconds),
             "interval %g", options.interval_seconds);
  FUZZ_CHECK(options.theme == current_theme, "the option's theme and current_theme differ");
  FUZZ_CHECK(known_render_mode(options.render_mode_name), "render mode name %s",
             quoted(options.render_mode_name).c_str());
  RenderMode mode = render_mode();
  // prerender outranks the name: with prerender set and the name "dirty", retained is still
  // expected. With neither given, the mode is left unchecked.
  if (options.prerender || options.render_mode_name == "retained" ||
      options.render_mode_name == "prerender") {
    FUZZ_CHECK(mode == RenderMode::retained, "mode %d, want retained", int(mode));
  } else if (options.render_mode_name == "dirty") {
    FUZZ_CHECK(mode == RenderMode::dirty, "mode %d, want dirty", int(mode));
  } else if (options.render_mode_name == "immediate") {
    FUZZ_CHECK(mode == RenderMode::immediate, "mode %d, want immediate", int(mode));
  }
  bool rounded_expected = options.theme && !(flags & rounding_off);
  FUZZ_CHECK(rounded_look().enabled == rounded_expected, "rounded look %d with theme %s",
             int(rounded_look().enabled), options.theme ? options.theme->id : "(none)");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Once is enough, since no run sets this variable; a value inherited from the shell could
  // otherwise make results depend on where the fuzzer was started.
  unsetenv("QUILLKIT_RENDER_MODE");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input{data, size};
  std::uint8_t flags = input.byte();
  std::vector<std::string> words = split_words(input.rest());
  reset_process_state(flags);
  if ((flags & theme_variable) && !words.empty()) {
    setenv("QUILLKIT_THEME", words.front().c_str(), 1);
    // The word moves to the environment rather than being passed twice. With no words at all, the
    // flag has no effect.
    words.erase(words.begin());
  }
  words.insert(words.begin(), "heatstrip");
  std::vector<char*> argv;
  // These pointers lead into the strings of words, so the vector must not change from here on. The
  // closing null is not counted in the argc passed below, which is words.size().
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  const std::vector<std::string> no_names;
  CommonOptions options;
  MemoryStream out;
  MemoryStream err;
  int result = parse_common_options(
      static_cast<int>(words.size()), argv.data(), "heatstrip", "1.0.0",
      "app options: none (GUI app; common options above)",
      (flags & own_options) ? some_app_options : no_names,
      (flags & no_log_fields) ? no_names : heatstrip_fields, options, out.file, err.file);
  std::string out_text = out.contents();
  std::string err_text = err.contents();

  FUZZ_CHECK(result == 0 || result == 1 || result == 2, "result %d", result);
  // Holds whatever the result, even when parsing stopped at an error.
  if (flags & no_log_fields) {
    FUZZ_CHECK(options.logging_path.empty(), "an app without log fields took --logging %s",
               quoted(options.logging_path).c_str());
  }
  // The result decides which stream may hold text: none for 0, only out for 1, and only err,
  // starting with "error: ", for 2.
  if (result == 0) check_go_on(options, flags, out_text, err_text);
  if (result == 1) {
    FUZZ_CHECK(!out_text.empty() && err_text.empty(), "result 1 with out=%s err=%s",
               quoted(out_text).c_str(), quoted(err_text).c_str());
  }
  if (result == 2) {
    FUZZ_CHECK(out_text.empty() && err_text.rfind("error: ", 0) == 0,
               "result 2 with out=%s err=%s", quoted(out_text).c_str(),
               quoted(err_text).c_str());
  }
  return 0;
}
